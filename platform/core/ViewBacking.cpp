#include "platform/core/ViewBacking.h"

#include "platform/View.h"

namespace platform {

void ViewBacking::setOwnServices(ViewServices* services)
{
    m_ownServices = services;
    updateServices();
}

void ViewBacking::setInheritedServices(ViewServices* services)
{
    m_inheritedServices = services;
    updateServices();
}

void ViewBacking::updateServices()
{
    ViewServices* services = m_ownServices ? m_ownServices : m_inheritedServices;
    // The subviews hold what this view held (or their own): unchanged here, unchanged there.
    if (services == m_services)
        return;
    m_services = services;
    for (View* sub : m_view.subviews())
        sub->backing().setInheritedServices(services);
}

} // namespace platform
