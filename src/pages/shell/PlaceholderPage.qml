import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron

// Stands in for a page that a later version of the program brings.
Page {
    id: page

    header: AppBar {
        title: page.title
        showBack: page.StackView.index > 0
    }
    background: Rectangle { color: Theme.background }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(480, parent.width - 48)
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "construction"
            size: 56
            color: Theme.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            text: page.title
            font.pixelSize: 20
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: "Cette page n’est pas encore disponible."
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
