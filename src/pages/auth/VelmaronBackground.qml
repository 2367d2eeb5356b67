import QtQuick
import Velmaron.Components

// The sign-in background: the photograph cropped to cover the page, a white band
// down the middle and the page's content over both.
Item {
    id: root

    default property alias content: holder.data

    Image {
        anchors.fill: parent
        source: "qrc:/assets/images/velmaron_background.jpg"
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        height: parent.height
        width: Math.min(500, parent.width)
        color: Theme.white80
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
