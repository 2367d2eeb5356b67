import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Members
import Velmaron.Messaging

// A message to one member's guardian, opened in the messaging application.
Page {
    id: page

    property studentValue student
    property int role: 0

    title: "WhatsApp"
    header: AppBar {
        title: page.title
        showBack: page.StackView.index > 0
    }
    background: Rectangle { color: Theme.background }

    WhatsAppPageState {
        id: chat
        student: page.student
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
            width: Math.min(760, scroller.width - 48)
            spacing: 12

            Label {
                objectName: "whatsAppName"
                Layout.fillWidth: true
                text: chat.name
                font.pixelSize: 26
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label { text: chat.guardianText }
            Label { text: chat.phoneText }
            Label { Layout.topMargin: 8; text: "Type de message"; font.bold: true }
            ComboBox {
                objectName: "templateBox"
                Layout.fillWidth: true
                model: chat.templateLabels
                currentIndex: chat.templateIndex
                onActivated: (index) => chat.chooseTemplate(index)
            }
            Label { text: "Message"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
            TextArea {
                objectName: "messageArea"
                Layout.fillWidth: true
                Layout.preferredHeight: 6 * 22 + topPadding + bottomPadding
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                text: chat.message
                onTextChanged: if (text !== chat.message) chat.message = text
            }
            BusyButton {
                objectName: "openWhatsAppButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                text: "OUVRIR WHATSAPP ET PRÉPARER LE MESSAGE"
                onClicked: chat.openWhatsApp()
            }
        }
    }
}
