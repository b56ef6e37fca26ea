// Loading an interface file on the desktop: the file read with Qt, its form with the core's reader,
// and the form assembled by the core with widgets.

#include "platform/core/InterfaceFile.h"

#include "platform/Application.h"
#include "platform/core/FormReader.h"
#include "platform/core/FormWidget.h"
#include "platform/qt/WidgetInterfaceBackend_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

std::unique_ptr<InterfaceFile> InterfaceFile::load(
    Application& application, const std::string& name, Object& owner)
{
    const QString path = QDir(QString::fromStdString(application.resourcePath()))
                             .filePath(QString::fromStdString(name) + QStringLiteral(".ui"));
    const std::string file = path.toStdString();
    QFile input(path);
    if (!QFileInfo(path).isFile() || !input.open(QIODevice::ReadOnly))
        throw InterfaceError("interface file '" + file + "' is missing or cannot be read");
    const QByteArray contents = input.readAll();
    if (input.error() != QFileDevice::NoError)
        throw InterfaceError("interface file '" + file + "' cannot be read");
    return loadData(application, std::string_view(contents.constData(), static_cast<size_t>(contents.size())),
        file, owner);
}

std::unique_ptr<InterfaceFile> InterfaceFile::loadData(
    Application& application, std::string_view contents, const std::string& file, Object& owner)
{
    const FormWidget form = readInterfaceForm(contents, file);
    WidgetInterfaceBackend backend(application);
    return assemble(form, file, owner, application.classes(), backend);
}

} // namespace platform
