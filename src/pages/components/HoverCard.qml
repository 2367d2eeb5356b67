import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmaron

// A card that rises a little, with a deeper shadow, while the mouse is over it.
// With `tappable` it answers a tap with the ink ripple.
Pane {
    id: root

    property bool tappable: false
    property real lift: hover.hovered ? 4 : 0
    property real shadow: hover.hovered ? 6 : 1

    signal tapped()

    padding: 16
    Material.background: Theme.surface
    Material.elevation: shadow
    transform: Translate { y: -root.lift }

    Behavior on lift { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
    Behavior on shadow { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    HoverHandler {
        id: hover
    }

    // A transparent button under the content gives the ripple and the tap.
    Button {
        parent: root.background
        anchors.fill: parent
        topInset: 0
        bottomInset: 0
        flat: true
        visible: root.tappable
        onClicked: root.tapped()
    }
}
