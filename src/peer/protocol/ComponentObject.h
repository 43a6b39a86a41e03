#pragma once

// The base of every object a component program serves over the session bus (one download,
// one upload, one listener). The object carries its interface as a generated adaptor (a
// child QDBusAbstractAdaptor); its Qt properties, slots and signals are the interface's
// properties, methods and events under the same names. The host lets only the object's
// creator reach it.

#include <QObject>
#include <QVariantMap>

class ComponentObject : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Marks the method now being served as failed: the caller gets an error reply (with an
    // empty message) instead of the method's result.
    void FailCall() { callFailed_ = true; }

    // Whether the method just served failed; clears the mark.
    bool TakeCallFailure()
    {
        const bool failed = callFailed_;
        callFailed_ = false;
        return failed;
    }

    // `Release` and `Snapshot` belong to every component interface. The host's gate answers
    // both over the bus; these serve a caller in the same process.
    void Release() {}
    QVariantMap Snapshot() const;

private:
    bool callFailed_ = false;
};
