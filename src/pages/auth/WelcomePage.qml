import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components

// What the gate shows while nobody is signed in.
Page {
    background: Rectangle { color: Theme.background }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 48)
        spacing: 16

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "sports_martial_arts"
            size: 86
            color: Theme.primary
        }
        Label {
            Layout.fillWidth: true
            text: "Velmaron"
            font.pixelSize: 38
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            Layout.fillWidth: true
            Layout.bottomMargin: 24
            text: "Gestion professionnelle des clubs de Taekwondo"
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        BusyButton {
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            text: "SE CONNECTER"
            font.pixelSize: 16
            onClicked: Navigator.push(Route.Login)
        }
        OutlinedButton {
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            text: "CRÉER MON CLUB"
            font.pixelSize: 16
            onClicked: Navigator.push(Route.RegisterClub)
        }
    }
}
