pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Grades
import Velmaron.Members

// A member's grade sheet: the member's grade and KUP, the history of promotions and
// the button that records a new one.
Page {
    id: page

    property clubValue club
    property studentValue student

    title: "Fiche de grade"
    header: AppBar {
        title: page.title
        showBack: page.StackView.index > 0
    }
    background: Rectangle { color: Theme.background }

    GradeStudentPageState {
        id: sheet
        club: page.club
        student: page.student
        onFormRequested: {
            const dialog = gradeForm.createObject(page, { form: sheet.form }) as GradeFormDialog
            dialog.accepted.connect(() => sheet.validateForm())
            dialog.open()
        }
    }
    Component.onCompleted: sheet.load()

    // A dialog made for each showing, so that its choices start from the form's state.
    Component {
        id: gradeForm
        GradeFormDialog {}
    }

    // A bordered tile: icon, label in small type, value in bold.
    component InfoTile: Rectangle {
        id: tile
        property string label
        property string value
        property string icon
        Layout.fillWidth: true
        implicitHeight: tileRow.implicitHeight + 24
        radius: 12
        color: "transparent"
        border.color: Theme.outlineVariant
        RowLayout {
            id: tileRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            Icon { name: tile.icon; color: Theme.primary; size: 28 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: tile.label; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                Label {
                    Layout.fillWidth: true
                    text: tile.value
                    font.bold: true
                    font.pixelSize: 16
                    elide: Text.ElideRight
                }
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 112
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (scroller.width - width) / 2
            y: 24
            width: Math.min(900, scroller.width - 48)
            spacing: 12

            Pane {
                Layout.fillWidth: true
                padding: 20
                Material.background: Theme.surface
                Material.elevation: 1
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 4
                    Label {
                        objectName: "gradeSheetName"
                        Layout.fillWidth: true
                        text: sheet.fullName
                        font.pixelSize: 24
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label { text: sheet.code; color: Theme.onSurfaceVariant }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        spacing: 12
                        InfoTile {
                            objectName: "gradeTile"
                            label: "Grade"
                            value: sheet.gradeText
                            icon: "military_tech"
                        }
                        InfoTile {
                            objectName: "kupTile"
                            label: "KUP"
                            value: sheet.kupText
                            icon: "workspace_premium"
                        }
                    }
                }
            }

            Label {
                Layout.topMargin: 12
                text: "Historique des grades"
                font.pixelSize: 18
                font.bold: true
            }

            LoadingState {
                Layout.alignment: Qt.AlignHCenter
                running: sheet.loading
            }

            // The history could not be read: no history, and no empty one either.
            ErrorCard {
                objectName: "gradeHistoryError"
                Layout.fillWidth: true
                visible: !sheet.loading && sheet.historyError !== ""
                text: sheet.historyError
                retry: true
                onRetryRequested: sheet.load()
            }

            Pane {
                objectName: "noGradeHistory"
                Layout.fillWidth: true
                visible: !sheet.loading && sheet.historyError === "" && sheet.historyRows.length === 0
                padding: 20
                Material.background: Theme.surface
                Material.elevation: 1
                EmptyState {
                    anchors.fill: parent
                    text: "Aucun passage de grade enregistré."
                }
            }

            Repeater {
                model: sheet.loading ? [] : sheet.historyRows
                delegate: Pane {
                    id: entry
                    required property var modelData
                    objectName: "gradeHistoryCard"
                    Layout.fillWidth: true
                    padding: 14
                    Material.background: Theme.surface
                    Material.elevation: 1
                    RowLayout {
                        anchors.fill: parent
                        spacing: 14
                        Icon { name: "workspace_premium"; color: Theme.primary; size: 28 }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: entry.modelData.title
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: entry.modelData.subtitle
                                font.pixelSize: 13
                                color: Theme.onSurfaceVariant
                                elide: Text.ElideRight
                            }
                        }
                        Label { text: entry.modelData.date; color: Theme.onSurfaceVariant }
                    }
                }
            }
        }
    }

    // The floating action button, lifted above a message while one shows.
    RoundButton {
        id: newPromotion

        property bool lifted: false

        objectName: "newPromotionButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 24
        anchors.bottomMargin: lifted ? 88 : 24
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 150 } }
        Connections {
            target: Snackbar
            function onMessageShown(text, color, durationMs) {
                newPromotion.lifted = true
                liftTimer.interval = durationMs
                liftTimer.restart()
            }
        }
        Timer {
            id: liftTimer
            onTriggered: newPromotion.lifted = false
        }
        highlighted: true
        Material.accent: Theme.primary
        radius: 16
        leftPadding: 20
        rightPadding: 24
        implicitHeight: 56
        text: "Nouveau passage"
        font.bold: true
        onClicked: sheet.showGradeForm()
        Keys.onReturnPressed: sheet.showGradeForm()
        Keys.onEnterPressed: sheet.showGradeForm()
        FocusRing { control: newPromotion }
        contentItem: RowLayout {
            spacing: 8
            Icon { name: "add"; color: Theme.onPrimary }
            Label { text: newPromotion.text; font: newPromotion.font; color: Theme.onPrimary }
        }
    }
}
