// BazvinDL: serves net.bazvin.BazvinDownload objects under the bus name net.bazvin.BazvinDL.
// "--regserver" and "--unregserver" write and remove its activation file.

#include "peer/download/BazvinDownload.h"
#include "peer/protocol/ComponentProgram.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ComponentDescription description;
    description.busName = QStringLiteral("net.bazvin.BazvinDL");
    description.objectPrefix = QStringLiteral("/BazvinDownload");
    description.create = [] { return new BazvinDownload; };
    return ComponentProgram::Run(app.arguments(), std::move(description));
}
