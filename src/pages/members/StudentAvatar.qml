import QtQuick
import QtQuick.Controls
import Velmaron.Components

// A member's round avatar: the photo when it lives at a web address, else the
// first name's initial.
Rectangle {
    id: root

    property string initial
    property string photo
    property real radiusSize: 26

    implicitWidth: radiusSize * 2
    implicitHeight: radiusSize * 2
    radius: radiusSize
    color: Theme.primaryContainer
    clip: true

    Label {
        anchors.centerIn: parent
        visible: root.photo === ""
        text: root.initial
        font.pixelSize: root.radiusSize * 0.8
        font.bold: true
        color: Theme.onPrimaryContainer
    }
    Image {
        anchors.fill: parent
        visible: root.photo !== "" && status === Image.Ready
        source: root.photo
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
    }
}
