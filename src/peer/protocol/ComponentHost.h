#pragma once

// The bus side of a component program, the same for BazvinDL and BazvinUL.
//
// The host owns the program's bus name and the factory object "/" (interface
// net.bazvin.Factory): `Create` makes one component object for its caller at
// <prefix>/N and answers the path. Only that caller, the creator, may call the object
// (ComponentGate). An object goes when its creator calls `Release` or when the creator's bus
// connection disappears. When the last object is gone, or when no object was created within
// the idle spell after start, the host gives up the bus name, so that the bus starts a fresh
// program for any later call. A Create that the bus sent here before the name went is still
// served: the host takes its name back and stays. Only after a short linger with no such call
// does it report `Finished`. A lost bus connection ends it too.
//
// Threads: every object lives on the program's one thread. The events that the objects
// raise are bus signals that never wait for the main program, and sockets, timers and file
// writes are all non-blocking, so no session waits on another; one thread also keeps the
// release of an object from racing a call that is being dispatched to it. Objects still
// share no data: each keeps all of its state in itself.

#include <chrono>
#include <functional>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QTimer>

class ComponentGate;
class ComponentObject;
class QDBusServiceWatcher;

struct ComponentDescription
{
    QString busName;      // for example "net.bazvin.BazvinDL"
    QString objectPrefix; // for example "/BazvinDownload"
    // Makes one object with its adaptor; null when it cannot be made.
    std::function<ComponentObject*()> create;
    std::chrono::milliseconds idleSpell{30000};
    // How long a program whose name is gone still serves calls that reached it before.
    std::chrono::milliseconds linger{1000};
};

class ComponentHost : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    ComponentHost(ComponentDescription description, QDBusConnection connection,
                  QObject* parent = nullptr);
    ~ComponentHost() override;

    // Registers the factory and takes the bus name. False when either fails (for example
    // when another process owns the name).
    bool Start();

    int ObjectCount() const { return int(objects_.size()); }

public Q_SLOTS:
    // net.bazvin.Factory.Create, reached through the factory adaptor.
    QDBusObjectPath Create();

Q_SIGNALS:
    // The bus name has been given up; the program should end now.
    void Finished();

private:
    struct Entry
    {
        ComponentObject* object = nullptr;
        ComponentGate* gate = nullptr;
    };

    void Release(const QString& path);
    void ReleaseObjectsOf(const QString& creator);
    // Gives up the bus name and starts the linger.
    void Leave();
    // The end of the linger: the program ends unless a call made it stay.
    void Finish();

    ComponentDescription description_;
    QDBusConnection connection_;
    QHash<QString, Entry> objects_;
    QDBusServiceWatcher* creators_;
    QTimer idle_;
    QTimer linger_;
    QTimer busWatch_;
    quint64 nextNumber_ = 1;
    bool leaving_ = false; // the name is given up; the linger runs
    bool finished_ = false;
};
