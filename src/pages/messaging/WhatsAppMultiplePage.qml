pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Messaging

// One common message to several guardians, a chat opened for each one selected.
Page {
    id: page

    property var students: []
    property int role: 0

    title: "WhatsApp multiple"
    header: AppBar {
        title: page.title
        showBack: page.StackView.index > 0
        Button {
            objectName: "selectAllButton"
            flat: true
            text: "TOUS"
            onClicked: chats.selectAll()
        }
        Button {
            objectName: "clearSelectionButton"
            flat: true
            text: "EFFACER"
            onClicked: chats.clearSelection()
        }
    }
    background: Rectangle { color: Theme.background }

    WhatsAppMultiplePageState {
        id: chats
        students: page.students
        role: page.role
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (scroller.width - width) / 2
            y: 24
            width: Math.min(900, scroller.width - 48)
            spacing: 12

            Label {
                objectName: "selectionCount"
                text: chats.headerText
                font.pixelSize: 24
                font.bold: true
            }
            Label { text: "Type de message"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
            ComboBox {
                Layout.fillWidth: true
                model: chats.templateLabels
                currentIndex: chats.templateIndex
                onActivated: (index) => chats.chooseTemplate(index)
            }
            Label { text: "Message commun"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
            TextArea {
                Layout.fillWidth: true
                Layout.preferredHeight: 4 * 22 + topPadding + bottomPadding
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                text: chats.message
                onTextChanged: if (text !== chats.message) chats.message = text
            }
            Pane {
                Layout.fillWidth: true
                padding: 0
                Material.background: Theme.surface
                Material.elevation: 1
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    Repeater {
                        model: chats.rows
                        delegate: ColumnLayout {
                            id: entry
                            required property string studentId
                            required property string name
                            required property string detail
                            required property bool selected
                            required property int index
                            Layout.fillWidth: true
                            spacing: 0
                            Rectangle {
                                visible: entry.index > 0
                                Layout.fillWidth: true
                                implicitHeight: 1
                                color: Theme.outlineVariant
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.margins: 8
                                spacing: 8
                                CheckBox {
                                    objectName: "guardianCheck"
                                    checked: entry.selected
                                    onToggled: chats.toggleStudent(entry.studentId)
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label { Layout.fillWidth: true; text: entry.name; font.bold: true }
                                    Label {
                                        Layout.fillWidth: true
                                        text: entry.detail
                                        font.pixelSize: 13
                                        color: Theme.onSurfaceVariant
                                    }
                                }
                            }
                        }
                    }
                }
            }
            BusyButton {
                objectName: "sendMessagesButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                text: chats.sendText
                onClicked: chats.sendMessages()
            }
        }
    }
}
