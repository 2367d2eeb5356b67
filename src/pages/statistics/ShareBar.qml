import QtQuick
import Velmaron.Components

// A share drawn as a bar: a rounded track filled from the left to `fraction` (0 to 1,
// worked out by the page's state).
Rectangle {
    id: root

    property real fraction: 0
    property color fill: Theme.primary

    implicitHeight: 10
    radius: 8
    color: Theme.surfaceVariant

    Rectangle {
        objectName: "shareBarFill"
        height: parent.height
        width: parent.width * root.fraction
        radius: root.radius
        color: root.fill
        visible: width > 0
    }
}
