import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmaron.Components

// A card that rises a little, with a deeper shadow, while the mouse is over it.
// With `tappable` it is a button: a click, Enter or Space gives `tapped`, with the
// ink ripple and the focus outline.
Pane {
    id: root

    property bool tappable: false
    readonly property bool raised: hover.hovered || tap.visualFocus
    property real lift: raised ? 4 : 0
    property real shadow: raised ? 6 : 1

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

    // Over the content rather than in the background: a Pane takes the presses that
    // reach it, so a button beneath its content never sees them.
    Button {
        id: tap

        parent: root
        anchors.fill: parent
        z: 1
        topInset: 0
        bottomInset: 0
        flat: true
        visible: root.tappable
        Accessible.role: Accessible.Button
        onClicked: root.tapped()
        Keys.onReturnPressed: root.tapped()
        Keys.onEnterPressed: root.tapped()

        FocusRing { control: tap }
    }
}
