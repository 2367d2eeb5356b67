pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Grades

// The promotion dialog: grade and its KUP, the Dan of a black belt, the date with its
// calendar and the note. "Valider" accepts, "Annuler" or a click outside rejects.
// Made for one showing and destroyed once closed.
Dialog {
    id: dialog

    // The sheet's form, or a fresh one.
    property GradeFormDialogState form: GradeFormDialogState {}

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Nouveau passage de grade"
    padding: 24
    topPadding: 8
    height: Math.min(implicitHeight, (parent ? parent.height : 700) - 32)
    onClosed: destroy()

    // No texts of its own: the toolkit's English ones.
    DatePicker {
        id: datePicker
        objectName: "promotionDatePicker"
        picker: dialog.form.datePicker
        heading: "SELECT DATE"
        cancelText: "CANCEL"
        confirmText: "OK"
    }

    // The dialog takes its single child's size: 420 wide, scrolling when the window is short.
    Flickable {
        id: scroller
        anchors.fill: parent
        implicitWidth: 420
        implicitHeight: fields.implicitHeight
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: fields
            width: scroller.width
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { text: "Nouveau grade"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                ComboBox {
                    objectName: "promotionGradeBox"
                    Layout.fillWidth: true
                    model: dialog.form.grades
                    currentIndex: dialog.form.gradeIndex
                    onActivated: (index) => dialog.form.chooseGrade(index)
                }
            }

            FormField {
                objectName: "promotionKupField"
                Layout.fillWidth: true
                label: "Nouveau KUP"
                icon: "workspace_premium"
                text: dialog.form.kup
                field.readOnly: true
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: dialog.form.showDan
                spacing: 0
                Label { text: "DAN"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                ComboBox {
                    objectName: "promotionDanBox"
                    Layout.fillWidth: true
                    model: dialog.form.danLabels
                    currentIndex: dialog.form.danIndex
                    onActivated: (index) => dialog.form.chooseDan(index)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: "Date du passage"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                    Label {
                        objectName: "promotionDate"
                        text: dialog.form.dateText
                        font.pixelSize: 16
                    }
                }
                IconButton {
                    objectName: "promotionDateButton"
                    iconName: "calendar_today"
                    iconColor: Theme.primary
                    // Hidden under the open calendar, which leaves the button hovered.
                    toolTipText: datePicker.visible ? "" : "Choisir la date"
                    onClicked: {
                        dialog.form.selectDate()
                        datePicker.open()
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { text: "Observation"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                TextArea {
                    id: note
                    objectName: "promotionNote"
                    Layout.fillWidth: true
                    // Three lines.
                    Layout.preferredHeight: Math.ceil(fontMetrics.lineSpacing * 3) + topPadding + bottomPadding
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    text: dialog.form.note
                    onTextChanged: if (text !== dialog.form.note) dialog.form.note = text
                    FontMetrics { id: fontMetrics; font: note.font }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        OutlinedButton {
            objectName: "promotionCancel"
            Layout.bottomMargin: 16
            text: "Annuler"
            onClicked: dialog.reject()
        }
        BusyButton {
            objectName: "promotionValidate"
            Layout.bottomMargin: 16
            Layout.rightMargin: 24
            text: "Valider"
            onClicked: dialog.accept()
        }
    }
}
