pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Members
import Velmaron.Settings

// One member's record over the members list, with its five actions. Made for one
// showing and destroyed once closed.
Dialog {
    id: dialog

    property clubValue club
    property int role: 0
    property studentValue student

    signal editRequested(studentValue student)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(720 + leftPadding + rightPadding, (parent ? parent.width : 800) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 800) - 32)
    modal: true
    padding: 20
    onClosed: destroy()

    StudentDetailsState {
        id: details
        club: dialog.club
        role: dialog.role
        student: dialog.student
    }

    header: RowLayout {
        spacing: 14
        StudentAvatar {
            Layout.leftMargin: 20
            Layout.topMargin: 20
            initial: details.initial
            photo: details.photo
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.rightMargin: 20
            spacing: 2
            Label {
                objectName: "detailsTitle"
                Layout.fillWidth: true
                text: details.title
                font.pixelSize: 22
                font.bold: true
                elide: Text.ElideRight
            }
            Label { text: details.codeText; color: Theme.onSurfaceVariant }
        }
    }

    component InfoRow: RowLayout {
        required property var modelData
        Layout.fillWidth: true
        spacing: 12
        Label {
            Layout.preferredWidth: 155
            text: parent.modelData.label
            color: Theme.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            text: parent.modelData.value
            wrapMode: Text.Wrap
        }
    }

    component SectionTitle: RowLayout {
        property string text
        property string icon
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8
        Icon { name: parent.icon; color: Theme.primary; size: 20 }
        Label { Layout.fillWidth: true; text: parent.text; font.bold: true; color: Theme.primary }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        implicitHeight: body.implicitHeight
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            width: scroller.width
            spacing: 6

            Rectangle {
                objectName: "photoPanel"
                Layout.fillWidth: true
                Layout.preferredHeight: 190
                visible: details.photo !== ""
                color: Theme.surfaceContainer
                radius: 8
                Image {
                    id: photo
                    anchors.fill: parent
                    source: details.photo
                    asynchronous: true
                    fillMode: Image.PreserveAspectFit
                }
                Icon {
                    anchors.centerIn: parent
                    visible: photo.status !== Image.Ready
                    name: "person"
                    size: 96
                    color: Theme.onSurfaceVariant
                }
            }

            Repeater {
                model: details.sections
                delegate: ColumnLayout {
                    id: sectionItem
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 4
                    SectionTitle { text: sectionItem.modelData.title; icon: sectionItem.modelData.icon }
                    Repeater {
                        model: sectionItem.modelData.rows
                        delegate: InfoRow {}
                    }
                }
            }

            SectionTitle { text: "Contacts d’urgence"; icon: "emergency" }
            Repeater {
                model: details.contacts
                delegate: Rectangle {
                    id: contactBox
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: contactColumn.implicitHeight + 24
                    radius: 8
                    color: Theme.surfaceContainerLow
                    border.color: Theme.outlineVariant
                    ColumnLayout {
                        id: contactColumn
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 4
                        Label { text: contactBox.modelData.title; font.bold: true }
                        Repeater {
                            model: contactBox.modelData.rows
                            delegate: InfoRow {}
                        }
                    }
                }
            }

            SectionTitle { text: "Statut du dossier"; icon: "folder_shared" }
            Repeater {
                model: details.statusRows
                delegate: InfoRow {}
            }
        }
    }

    footer: Flow {
        spacing: 8
        padding: 16
        layoutDirection: Qt.RightToLeft
        BusyButton {
            text: "MODIFIER LA FICHE"
            onClicked: {
                const student = dialog.student
                dialog.close()
                dialog.editRequested(student)
            }
        }
        OutlinedButton { text: "IMPRIMER"; onClicked: details.printSheet() }
        OutlinedButton { text: "PDF"; onClicked: details.savePdf() }
        OutlinedButton { text: "FERMER"; onClicked: dialog.close() }
        OutlinedButton {
            text: "WHATSAPP"
            onClicked: {
                dialog.close()
                details.openWhatsApp()
            }
        }
    }
}
