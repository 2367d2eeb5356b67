pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Attendance

// The attendance sheet of one training day: the day, the bulk choices, the day's
// figures, one line per active member and the save button.
Page {
    id: page

    property clubValue club

    title: "Présences"
    background: Rectangle { color: Theme.background }

    AttendancePageState {
        id: sheet
        club: page.club
        onHistoryReady: (title, rows) => {
            const dialog = historyDialog.createObject(page, { title: title, rows: rows }) as AttendanceHistoryDialog
            dialog.open()
        }
    }
    Component.onCompleted: sheet.load()

    Component {
        id: historyDialog
        AttendanceHistoryDialog {}
    }

    // The program sets no texts of its own on this picker: the toolkit's stay.
    DatePicker {
        id: datePicker
        objectName: "attendanceDatePicker"
        picker: sheet.datePicker
        heading: "SELECT DATE"
        cancelText: "CANCEL"
        confirmText: "OK"
    }

    LoadingState {
        anchors.centerIn: parent
        running: sheet.loading
    }

    ColumnLayout {
        id: content

        readonly property real columnWidth: Math.min(1000, width - 48)

        anchors.fill: parent
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        visible: !sheet.loading
        spacing: 12

        // The day of the sheet.
        Pane {
            Layout.preferredWidth: content.columnWidth
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignHCenter
            padding: 16
            Material.background: Theme.surface
            Material.elevation: 1
            RowLayout {
                anchors.fill: parent
                spacing: 16
                Icon {
                    Layout.preferredWidth: 32
                    name: "calendar_month"
                    color: Theme.primary
                    size: 32
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { Layout.fillWidth: true; text: "Date de la séance"; color: Theme.onSurfaceVariant }
                    Label {
                        objectName: "attendanceDate"
                        Layout.fillWidth: true
                        text: sheet.dateText
                        font.pixelSize: 20
                        font.bold: true
                    }
                }
                LoadingState {
                    implicitWidth: 32
                    implicitHeight: 32
                    padding: 0
                    running: sheet.dayLoading
                }
                TonalButton {
                    objectName: "changeDate"
                    text: "Modifier"
                    font.capitalization: Font.MixedCase
                    onClicked: {
                        sheet.selectDate()
                        datePicker.open()
                    }
                }
            }
        }

        // Everyone at once.
        RowLayout {
            Layout.preferredWidth: content.columnWidth
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            OutlinedButton {
                objectName: "allPresent"
                Layout.fillWidth: true
                text: "Tous présents"
                enabled: sheet.canEdit
                onClicked: sheet.setAllPresent()
            }
            OutlinedButton {
                objectName: "allAbsent"
                Layout.fillWidth: true
                text: "Tous absents"
                enabled: sheet.canEdit
                onClicked: sheet.setAllAbsent()
            }
        }

        // The day's figures.
        RowLayout {
            Layout.preferredWidth: content.columnWidth
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            Repeater {
                model: sheet.counts
                delegate: AttendanceSummaryCard {
                    required property var modelData
                    objectName: "count" + modelData.label
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: modelData.label
                    value: modelData.value
                    iconName: modelData.icon
                    tone: modelData.color
                }
            }
        }

        // The members, or why there are none to show.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list

                readonly property real columnX: (width - content.columnWidth) / 2

                objectName: "attendanceList"
                anchors.fill: parent
                visible: !sheet.dayLoading && !sheet.dayFailed
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                model: sheet.rows
                cacheBuffer: 400
                delegate: AttendanceRow {
                    // The line's roles, set by the list by name.
                    required studentId
                    required name
                    required statusLabel
                    required statusColor
                    required choice
                    width: list.width
                    columnX: list.columnX
                    columnWidth: content.columnWidth
                    editable: sheet.canEdit
                    onOpened: (studentId) => sheet.showStudentHistory(studentId)
                    onChosen: (studentId, choice) => sheet.setChoice(studentId, choice)
                }
            }

            LoadingState {
                anchors.centerIn: parent
                running: sheet.dayLoading
            }

            EmptyState {
                objectName: "noActiveMembers"
                anchors.centerIn: parent
                visible: !sheet.dayLoading && !sheet.dayFailed && sheet.membersError === "" && sheet.listedCount === 0
                text: "Aucun élève actif enregistré."
                font.pixelSize: 16
            }

            // The members could not be read: no sheet, and no empty club either.
            ErrorCard {
                objectName: "membersFailure"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                width: content.columnWidth
                visible: !sheet.loading && sheet.membersError !== ""
                text: sheet.membersError
                retry: true
                onRetryRequested: sheet.load()
            }

            // The day's records could not be read: nothing is shown in their place.
            Pane {
                objectName: "dayFailure"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                width: content.columnWidth
                visible: sheet.dayFailed
                padding: 24
                Material.background: Theme.errorContainer
                Material.elevation: 0
                RowLayout {
                    anchors.fill: parent
                    spacing: 16
                    Icon { Layout.preferredWidth: 24; name: "error"; color: Theme.onErrorContainer }
                    Label {
                        Layout.fillWidth: true
                        text: sheet.dayFailureText
                        color: Theme.onErrorContainer
                        wrapMode: Text.WordWrap
                    }
                    OutlinedButton {
                        objectName: "retryDay"
                        text: "Réessayer"
                        onClicked: sheet.reloadDay()
                    }
                }
            }
        }

        Button {
            id: saveButton
            objectName: "saveAttendance"
            Layout.preferredWidth: content.columnWidth
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignHCenter
            implicitHeight: 52
            topInset: 0
            bottomInset: 0
            highlighted: true
            Material.accent: Theme.primary
            enabled: sheet.canSave
            font.bold: true
            Keys.onReturnPressed: saveButton.clicked()
            Keys.onEnterPressed: saveButton.clicked()
            onClicked: sheet.save()
            FocusRing { control: saveButton }
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                Icon {
                    Layout.preferredWidth: 20
                    name: "save"
                    size: 20
                    color: saveButton.enabled ? Theme.onPrimary : Theme.onSurfaceVariant
                }
                Label {
                    text: sheet.saveText
                    font: saveButton.font
                    color: saveButton.enabled ? Theme.onPrimary : Theme.onSurfaceVariant
                }
                Item { Layout.fillWidth: true }
            }
        }
    }
}
