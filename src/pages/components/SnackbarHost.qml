import QtQuick
import QtQuick.Controls
import Velmaron.Components

// The window's transient messages: laid over everything, modal dialogs included.
Item {
    id: host

    property string text
    property color color: Theme.inverseSurface

    parent: Overlay.overlay
    anchors.fill: parent
    z: 10000

    Connections {
        target: Snackbar
        function onMessageShown(text, color, durationMs) {
            host.text = text
            host.color = color.valid ? color : Theme.inverseSurface
            hideTimer.interval = durationMs
            hideTimer.restart()
        }
    }

    Timer {
        id: hideTimer
        onTriggered: host.text = ""
    }

    Rectangle {
        id: bar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: host.text !== "" ? 16 : -height
        width: Math.min(parent.width - 32, 640)
        height: message.implicitHeight + 28
        radius: 4
        color: host.color
        opacity: host.text !== "" ? 1 : 0
        visible: opacity > 0

        Behavior on opacity { NumberAnimation { duration: 150 } }

        Label {
            id: message
            anchors.fill: parent
            anchors.margins: 14
            text: host.text
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
            color: Theme.inverseOnSurface
        }
    }
}
