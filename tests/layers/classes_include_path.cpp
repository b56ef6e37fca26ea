// Built by the layer checks with the include path and libraries of the application's classes: as
// it is, it builds; with INCLUDE_QT it must not, since Qt is the platform layer's own business.
#include "AppDelegate.h"
#include "ApplicationClasses.h"
#include "GraphingView.h"
#include "TabularDataCell.h"
#include "ViewController.h"
#include "info.h"

#ifdef INCLUDE_QT
#include <QObject>
#endif

int main()
{
    return applicationClasses().contains("info") ? 0 : 1;
}
