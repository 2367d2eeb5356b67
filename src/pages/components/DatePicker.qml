pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// A modal calendar: a heading, month and year navigation inside the picker's range,
// the day grid and the two buttons. The dates themselves live in `picker`.
Dialog {
    id: root

    // The page's own calendar, or a fresh one.
    property DatePickerState picker: DatePickerState {}
    property string heading
    property string cancelText: "ANNULER"
    property string confirmText: "VALIDER"

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 16
    width: 360

    header: ColumnLayout {
        spacing: 4
        Label {
            Layout.leftMargin: 24
            Layout.topMargin: 20
            text: root.heading
            font.pixelSize: 12
            font.bold: true
            color: Theme.onSurfaceVariant
        }
        Label {
            objectName: "datePickerSelection"
            Layout.leftMargin: 24
            text: root.picker.selectedText
            font.pixelSize: 28
        }
        Rectangle { Layout.fillWidth: true; Layout.topMargin: 8; implicitHeight: 1; color: Theme.outlineVariant }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            IconButton {
                objectName: "previousYear"
                iconName: "keyboard_double_arrow_left"
                toolTipText: "Année précédente"
                enabled: root.picker.canGoBackYear
                onClicked: root.picker.previousYear()
            }
            IconButton {
                objectName: "previousMonth"
                iconName: "chevron_left"
                toolTipText: "Mois précédent"
                enabled: root.picker.canGoBackMonth
                onClicked: root.picker.previousMonth()
            }
            // The month's title opens the year list, and closes it again.
            ToolButton {
                id: yearButton
                objectName: "datePickerYearButton"
                Layout.fillWidth: true
                focusPolicy: Qt.StrongFocus
                onClicked: root.picker.toggleYearList()
                Keys.onReturnPressed: root.picker.toggleYearList()
                Keys.onEnterPressed: root.picker.toggleYearList()
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Choisir l’année"
                contentItem: RowLayout {
                    spacing: 2
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "datePickerMonth"
                        text: root.picker.monthTitle
                        font.bold: true
                    }
                    Icon {
                        name: root.picker.choosingYear ? "arrow_drop_up" : "arrow_drop_down"
                        color: Theme.onSurfaceVariant
                    }
                    Item { Layout.fillWidth: true }
                }
            }
            IconButton {
                objectName: "nextMonth"
                iconName: "chevron_right"
                toolTipText: "Mois suivant"
                enabled: root.picker.canGoForwardMonth
                onClicked: root.picker.nextMonth()
            }
            IconButton {
                objectName: "nextYear"
                iconName: "keyboard_double_arrow_right"
                toolTipText: "Année suivante"
                enabled: root.picker.canGoForwardYear
                onClicked: root.picker.nextYear()
            }
        }
        // The day grid, or the year list in its place and at its size.
        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: dayGrid.implicitWidth
            implicitHeight: dayGrid.implicitHeight

            GridView {
                id: yearList
                objectName: "yearList"
                anchors.fill: parent
                visible: root.picker.choosingYear
                clip: true
                cellWidth: width / 4
                cellHeight: 44
                boundsBehavior: Flickable.StopAtBounds
                model: root.picker.years
                ScrollBar.vertical: ScrollBar {}
                // Opens on the year in view.
                onVisibleChanged: if (visible) positionViewAtIndex(root.picker.shownYearIndex, GridView.Center)
                delegate: ToolButton {
                    id: yearCell
                    required property int modelData
                    objectName: "yearCell"
                    width: yearList.cellWidth
                    height: yearList.cellHeight
                    focusPolicy: Qt.StrongFocus
                    text: modelData
                    onClicked: root.picker.chooseYear(modelData)
                    Keys.onReturnPressed: root.picker.chooseYear(modelData)
                    Keys.onEnterPressed: root.picker.chooseYear(modelData)
                    background: Rectangle {
                        anchors.fill: parent
                        anchors.margins: 4
                        radius: height / 2
                        color: yearCell.modelData === root.picker.shownYear ? Theme.primary
                                                                            : yearCell.hovered ? Theme.surfaceContainerHigh : "transparent"
                        border.width: yearCell.visualFocus ? 2 : 0
                        border.color: Theme.primary
                    }
                    contentItem: Label {
                        text: yearCell.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: yearCell.modelData === root.picker.shownYear ? Theme.onPrimary : Theme.onSurface
                    }
                }
            }

            GridLayout {
                id: dayGrid
                anchors.centerIn: parent
                visible: !root.picker.choosingYear
                columns: 7
                rowSpacing: 2
                columnSpacing: 2
                Repeater {
                    model: root.picker.weekDays
                    delegate: Label {
                        required property string modelData
                        Layout.preferredWidth: 40
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        color: Theme.onSurfaceVariant
                        font.pixelSize: 12
                    }
                }
                Repeater {
                    model: root.picker.days
                    delegate: ToolButton {
                        id: cell
                        required property var modelData
                        objectName: "dayCell"
                        focusPolicy: Qt.StrongFocus
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        text: modelData.day
                        enabled: modelData.enabled
                        opacity: modelData.inMonth ? 1 : 0.45
                        onClicked: root.picker.choose(modelData.key)
                        Keys.onReturnPressed: root.picker.choose(modelData.key)
                        Keys.onEnterPressed: root.picker.choose(modelData.key)
                        background: Rectangle {
                            radius: width / 2
                            color: cell.modelData.selected ? Theme.primary
                                                           : cell.hovered ? Theme.surfaceContainerHigh : "transparent"
                            border.width: cell.visualFocus ? 2 : 0
                            border.color: Theme.primary
                        }
                        contentItem: Label {
                            text: cell.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: cell.modelData.selected ? Theme.onPrimary
                                                           : cell.enabled ? Theme.onSurface : Theme.outlineVariant
                        }
                    }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        OutlinedButton {
            objectName: "datePickerCancel"
            Layout.bottomMargin: 16
            text: root.cancelText
            onClicked: root.reject()
        }
        BusyButton {
            objectName: "datePickerConfirm"
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            text: root.confirmText
            onClicked: root.accept()
        }
    }

    onAccepted: root.picker.confirm()
}
