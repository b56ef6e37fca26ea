// Built by the layer checks with the include path and libraries of the platform's core: as it is,
// it builds; with INCLUDE_QT it must not, since the core is plain C++ that every backend shares.
#include "platform/Layer.h"
#include "platform/View.h"
#include "platform/core/SettingsFile.h"
#include "platform/core/Zoom.h"

#ifdef INCLUDE_QT
#include <QObject>
#endif

int main()
{
    platform::ShapeLayer layer;
    return layer.lineWidth() > 0.0f ? 0 : 1;
}
