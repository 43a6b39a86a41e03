/*
 * Stands between the bus and one object's adaptor, and finds methods, properties and events
 * through Qt's meta-object data. A call enters at handleMessage, which checks the sender first and
 * then picks the introspection, property or method branch by interface name. Events travel the
 * other way, from the object's signals through EventRelay to SendEvent. `object_` becomes null
 * when the object is destroyed while `adaptor_` is a plain pointer to the object's child, so
 * `object_` must be tested before the adaptor is used.
 */
#include "peer/protocol/ComponentGate.h"

#include "peer/protocol/ComponentObject.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaMethod>
#include <QMetaProperty>

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString IntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString AccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString Failed = QStringLiteral("org.freedesktop.DBus.Error.Failed");

// A failed call carries no text: failures show only in the objects' status values.
QDBusMessage failure(const QDBusMessage& call, const QString& name = Failed)
{
    return call.createErrorReply(name, QString());
}

// A value that arrived from the bus, as the exact type the receiving side declares. No
// loose conversions: a caller that sends another type gets an error.
bool asDeclaredType(QVariant& value, QMetaType type)
{
    // This test comes first so that a parameter declared as QDBusVariant receives its variant
    // unopened.
    if (value.metaType() == type)
        return true;
    // The value of a property Set arrives wrapped in a variant. One layer is taken off and the
    // inner type must then match exactly: an int sent for a qint16 property is refused.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
        return value.metaType() == type;
    }
    return false;
}

} // namespace

// Forwards the object's signals that the interface declares as events. Built without moc:
// one generic slot per connected signal, reached through qt_metacall, as signal spies do.
class ComponentGate::EventRelay : public QObject
{
public:
    EventRelay(ComponentGate* gate, const QObject* object, const QDBusAbstractAdaptor* adaptor)
        : gate_(gate)
    {
        const QMetaObject* declared = adaptor->metaObject();
        const QMetaObject* source = object->metaObject();
        // The relay has no meta-object of its own, so its slot numbers begin just after QObject's
        // methods. The event at position 2 of `events_` is connected to slotBase + 2.
        const int slotBase = QObject::staticMetaObject.methodCount();
        for (int i = declared->methodOffset(); i < declared->methodCount(); ++i) {
            const QMetaMethod event = declared->method(i);
            if (event.methodType() != QMetaMethod::Signal)
                continue;
            // The lookup uses the full signature, so a declared event whose parameter types differ
            // from the object's signal is not connected.
            const int index = source->indexOfSignal(event.methodSignature().constData());
            if (index < 0)
                continue;
            // An event is appended only once connected; otherwise later positions in `events_`
            // would no longer agree with their slot numbers. The direct connection matters because
            // the argument pointers are valid only during the emission.
            if (QMetaObject::connect(object, index, this, slotBase + int(events_.size()),
                                     Qt::DirectConnection))
                events_.append(source->method(index));
        }
    }

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override
    {
        // The base class handles its own methods and subtracts their count, which leaves `id` as a
        // position in `events_`.
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < events_.size()) {
            const QMetaMethod& event = events_.at(id);
            QVariantList values;
            // arguments[0] is the place for a return value, so parameter p is at p + 1. Each
            // QVariant copies its value.
            for (int p = 0; p < event.parameterCount(); ++p)
                values.append(QVariant(event.parameterMetaType(p), arguments[p + 1]));
            gate_->SendEvent(QString::fromLatin1(event.name()), values);
        }
        return -1;
    }

private:
    ComponentGate* gate_;
    QList<QMetaMethod> events_;
};

// The members are initialised in the order of their declaration: `interface_` needs `adaptor_`,
// and the relay comes last. The relay reads the adaptor's meta-object at once, so `object` must
// have an adaptor.
ComponentGate::ComponentGate(ComponentObject* object, QString creator, QString path,
                             QDBusConnection connection, std::function<void()> onRelease)
    : object_(object), adaptor_(AdaptorOf(object)), interface_(InterfaceOf(adaptor_)),
      creator_(std::move(creator)), path_(std::move(path)), connection_(std::move(connection)),
      onRelease_(std::move(onRelease)), relay_(new EventRelay(this, object, adaptor_))
{
}

ComponentGate::~ComponentGate()
{
    // The relay keeps a plain pointer to this gate; deleting it drops its connections, so a later
    // signal of the object cannot reach a destroyed gate.
    delete relay_;
}

QDBusAbstractAdaptor* ComponentGate::AdaptorOf(const QObject* object)
{
    return object ? object->findChild<QDBusAbstractAdaptor*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QString ComponentGate::InterfaceOf(const QDBusAbstractAdaptor* adaptor)
{
    if (!adaptor)
        return {};
    const QMetaObject* meta = adaptor->metaObject();
    const int index = meta->indexOfClassInfo("D-Bus Interface");
    return index < 0 ? QString() : QString::fromLatin1(meta->classInfo(index).value());
}

QVariantMap ComponentGate::Snapshot(const QDBusAbstractAdaptor* adaptor)
{
    QVariantMap values;
    const QMetaObject* meta = adaptor->metaObject();
    // Starting at the offset leaves out inherited properties such as objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        values.insert(QString::fromLatin1(property.name()), property.read(adaptor));
    }
    return values;
}

QString ComponentGate::introspect(const QString&) const
{
    // This is only the interface's XML fragment; handleMessage puts the document type and the node
    // element around it.
    const QMetaObject* meta = adaptor_->metaObject();
    const int index = meta->indexOfClassInfo("D-Bus Introspection");
    return index < 0 ? QString() : QString::fromUtf8(meta->classInfo(index).value());
}

bool ComponentGate::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // False leaves the message to Qt. Every path after this one sends a reply and returns true.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // On a received call, service() is the sender's bus name. A creator calling after its object
    // is gone gets the same error as a stranger.
    if (message.service() != creator_ || !object_ || !adaptor_) {
        connection.send(failure(message, AccessDenied));
        return true;
    }

    const QString& name = message.member();
    if (message.interface() == IntrospectableInterface) {
        const QString xml = QStringLiteral("<!DOCTYPE node PUBLIC "
                                           "\"-//freedesktop//DTD D-BUS Object Introspection "
                                           "1.0//EN\"\n \"http://www.freedesktop.org/standards/"
                                           "dbus/1.0/introspect.dtd\">\n<node>\n") +
                            introspect(path_) + QStringLiteral("</node>\n");
        connection.send(name == QLatin1String("Introspect") ? message.createReply(xml)
                                                            : failure(message));
        return true;
    }
    if (message.interface() == PropertiesInterface) {
        connection.send(PropertiesCall(message));
        return true;
    }
    // D-Bus lets a caller omit the interface; such a call goes on and is matched by its member
    // name alone.
    if (!message.interface().isEmpty() && message.interface() != interface_) {
        connection.send(failure(message));
        return true;
    }
    // Only the form without arguments is answered here; with arguments, the name is looked up
    // among the adaptor's slots like any other.
    if (name == QLatin1String("Release") && message.arguments().isEmpty()) {
        connection.send(message.createReply());
        if (onRelease_)
            onRelease_();
        return true;
    }
    if (name == QLatin1String("Snapshot") && message.arguments().isEmpty()) {
        connection.send(message.createReply(QVariant::fromValue(Snapshot(adaptor_))));
        return true;
    }
    connection.send(CallMethod(message));
    return true;
}

QDBusMessage ComponentGate::CallMethod(const QDBusMessage& message)
{
    // A copy, because unwrapping may replace values in it and `frame` points into it until the
    // call returns.
    QVariantList arguments = message.arguments();
    const QMetaObject* meta = adaptor_->metaObject();
    // Beginning at the adaptor's own methods keeps inherited slots such as deleteLater out of the
    // caller's reach.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Public ||
            QLatin1String(method.name()) != message.member() ||
            method.parameterCount() != arguments.size())
            continue;

        // Entry 0 is for the return value and entries 1 to 10 for arguments, so a call with 11
        // arguments fails.
        void* frame[11] = {};
        if (arguments.size() >= int(std::size(frame)))
            return failure(message);
        for (int p = 0; p < arguments.size(); ++p) {
            // The first slot with the right name and argument count decides: a type mismatch fails
            // the call without trying another overload.
            if (!asDeclaredType(arguments[p], method.parameterMetaType(p)))
                return failure(message);
            frame[p + 1] = arguments[p].data();
        }
        QVariant result;
        if (method.returnMetaType().id() != QMetaType::Void) {
            // A default value of the return type gives the slot somewhere to write its result.
            result = QVariant(method.returnMetaType());
            frame[0] = result.data();
        }
        // The outcome of this first reading is dropped; the one after the call decides between a
        // result and an error.
        object_->TakeCallFailure();
        QMetaObject::metacall(adaptor_, QMetaObject::InvokeMetaMethod, i, frame);
        // The slot may have destroyed the object, so the pointer is tested before it is used
        // again.
        if (!object_ || object_->TakeCallFailure())
            return failure(message);
        return result.isValid() ? message.createReply(result) : message.createReply();
    }
    return failure(message);
}

QDBusMessage ComponentGate::PropertiesCall(const QDBusMessage& message)
{
    QVariantList arguments = message.arguments();
    const QString& name = message.member();
    if (arguments.isEmpty() || arguments.at(0).metaType() != QMetaType::fromType<QString>())
        return failure(message);
    const QString interface = arguments.at(0).toString();
    // An empty interface name is accepted as meaning this object's interface.
    if (!interface.isEmpty() && interface != interface_)
        return failure(message);

    if (name == QLatin1String("GetAll") && arguments.size() == 1)
        return message.createReply(QVariant::fromValue(Snapshot(adaptor_)));

    if (arguments.size() < 2 || arguments.at(1).metaType() != QMetaType::fromType<QString>())
        return failure(message);
    const QMetaObject* meta = adaptor_->metaObject();
    const int index = meta->indexOfProperty(arguments.at(1).toString().toLatin1().constData());
    // One comparison refuses both an unknown name, which gives -1, and an inherited property,
    // whose index lies below the offset.
    if (index < meta->propertyOffset())
        return failure(message);
    const QMetaProperty property = meta->property(index);

    // The standard Get call returns a variant, hence the wrapping.
    if (name == QLatin1String("Get") && arguments.size() == 2)
        return message.createReply(QVariant::fromValue(QDBusVariant(property.read(adaptor_))));
    // A Set on a read-only property falls through to the failure below.
    if (name == QLatin1String("Set") && arguments.size() == 3 && property.isWritable()) {
        QVariant value = arguments.at(2);
        if (!asDeclaredType(value, property.metaType()) || !property.write(adaptor_, value))
            return failure(message);
        return message.createReply();
    }
    return failure(message);
}

void ComponentGate::SendEvent(const QString& name, const QVariantList& arguments)
{
    // This runs while the object is still emitting, so an event raised inside a method call is
    // sent before that call's reply.
    QDBusMessage event = QDBusMessage::createTargetedSignal(creator_, path_, interface_, name);
    event.setArguments(arguments);
    connection_.send(event);
}
