import QtQuick
import Wattmere.Screens.Common

// The date bar of a ScreenPage: its day (`day`, a DayCursor), the moves the
// page allows and the day's picker. A page shows it under its header
// (`dateBar`); a page whose whole body scrolls puts one at the top of its
// own column.
DateSelector {
    id: bar
    required property ScreenPage screenPage
    readonly property DayCursor day: bar.screenPage.day
    objectName: "dateSelector"
    dateText: bar.day.text
    previousEnabled: bar.screenPage.canGoPrevious
    nextEnabled: bar.screenPage.canGoNext
    pickEnabled: bar.day.pickable
    onPrevious: bar.screenPage.previousDay()
    onNext: bar.screenPage.nextDay()
    onPick: bar.screenPage.openDatePicker()
}
