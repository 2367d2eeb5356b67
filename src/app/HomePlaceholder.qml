import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron

// Stands in for the session gate until it exists.
Page {
    background: Rectangle { color: Theme.background }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "sports_martial_arts"
            font.family: Theme.iconFontFamily
            font.pixelSize: 72
            color: Theme.primary
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Velmaron"
            font.pixelSize: 40
            font.weight: Font.Medium
            color: Theme.onBackground
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Gestion du club de Taekwondo"
            font.pixelSize: 16
            color: Theme.onSurfaceVariant
        }
    }
}
