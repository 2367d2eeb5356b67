import QtQuick
import QtQuick.Controls
import Velmaron.Components

// A button drawn as an outline, for the second choice beside a filled one.
Button {
    id: root

    flat: true
    topInset: 0
    bottomInset: 0
    font.bold: true

    // Enter presses the focused button as Space does.
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing { control: root }

    contentItem: Label {
        text: root.text
        font: root.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.enabled ? Theme.primary : Theme.onSurfaceVariant
    }
    background: Rectangle {
        radius: 4
        color: root.down ? Theme.primaryPressed
                         : root.hovered ? Theme.primaryHovered
                                        : "transparent"
        border.width: 1
        border.color: Theme.outline
    }
}
