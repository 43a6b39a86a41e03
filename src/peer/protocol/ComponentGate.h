#pragma once

// The gate in front of one component object on the bus. Every message to the object's path
// comes here first: a sender other than the object's creator gets an error reply with an
// empty message; the creator's calls reach the object's adaptor (methods, the properties
// interface, introspection). `Release` and `Snapshot` are answered by the gate itself. The
// object's events go out as signals addressed to the creator alone.

#include <functional>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QPointer>

class ComponentObject;
class QDBusAbstractAdaptor;

class ComponentGate : public QDBusVirtualObject
{
public:
    // `onRelease` runs after the reply to `Release` has gone out, outside the bus dispatch.
    ComponentGate(ComponentObject* object, QString creator, QString path,
                  QDBusConnection connection, std::function<void()> onRelease);
    ~ComponentGate() override;

    // The adaptor of `object`, or null when it has none.
    static QDBusAbstractAdaptor* AdaptorOf(const QObject* object);
    // The D-Bus interface name the adaptor implements.
    static QString InterfaceOf(const QDBusAbstractAdaptor* adaptor);
    // Every property of the interface with its current value.
    static QVariantMap Snapshot(const QDBusAbstractAdaptor* adaptor);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    const QString& Creator() const { return creator_; }

private:
    class EventRelay;

    QDBusMessage CallMethod(const QDBusMessage& message);
    QDBusMessage PropertiesCall(const QDBusMessage& message);
    void SendEvent(const QString& name, const QVariantList& arguments);

    QPointer<ComponentObject> object_;
    QDBusAbstractAdaptor* adaptor_;
    QString interface_;
    QString creator_;
    QString path_;
    QDBusConnection connection_;
    std::function<void()> onRelease_;
    EventRelay* relay_;
};
