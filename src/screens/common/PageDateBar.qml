import QtQuick

// The date bar of a ScreenPage: its day, its moves and its picker. A page
// shows it under its header (`dateBar`); a page whose whole body scrolls puts
// one at the top of its own column.
DateSelector {
    required property Item screenPage
    objectName: "dateSelector"
    dateText: screenPage.dateText
    previousEnabled: screenPage.canGoPrevious
    nextEnabled: screenPage.canGoNext
    onPrevious: screenPage.previousDay()
    onNext: screenPage.nextDay()
    onPick: screenPage.pickRequested()
}
