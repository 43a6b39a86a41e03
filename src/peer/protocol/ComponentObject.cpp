/*
 * Answers an in-process Snapshot call from the object's adaptor, or with an empty map when
 * AdaptorOf finds none.
 */
#include "peer/protocol/ComponentObject.h"

#include "peer/protocol/ComponentGate.h"

QVariantMap ComponentObject::Snapshot() const
{
    const QDBusAbstractAdaptor* adaptor = ComponentGate::AdaptorOf(this);
    return adaptor ? ComponentGate::Snapshot(adaptor) : QVariantMap();
}
