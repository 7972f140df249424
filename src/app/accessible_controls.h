#pragma once

namespace wattmere {

// Makes Qt Quick controls report their enabled state to assistive technology:
// a disabled control (Next day on the last day, Refresh while it cannot act)
// is announced as unavailable instead of as an ordinary button, and the change
// is announced when it happens. Qt Quick 6.4 leaves that state out of the
// accessible interfaces it makes, so the controls get an interface of their
// own that adds it. A control that shows and hides content declares
// `property bool accessibleExpanded` and is reported as expandable, expanded
// or collapsed (announced as it changes) rather than as checked. Call once,
// after the application object is made.
void installAccessibleControls();

} // namespace wattmere
