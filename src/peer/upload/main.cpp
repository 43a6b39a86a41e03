// BazvinUL: the upload component program. It serves BazvinUpload objects on the session bus
// (net.bazvin.BazvinUL, objects /BazvinUpload/N) for as long as any is alive.

#include "BazvinUploadAdaptor.h"
#include "peer/protocol/ComponentProgram.h"
#include "peer/upload/BazvinUpload.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ComponentDescription description;
    description.busName = QStringLiteral("net.bazvin.BazvinUL");
    description.objectPrefix = QStringLiteral("/BazvinUpload");
    description.create = []() -> ComponentObject* {
        auto* object = new BazvinUpload;
        new BazvinUploadAdaptor(object);
        return object;
    };
    return ComponentProgram::Run(app.arguments(), std::move(description));
}
