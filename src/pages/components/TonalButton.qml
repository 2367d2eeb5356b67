import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmaron.Components

// A button on the secondary container colour, between filled and outlined.
Button {
    id: root

    Material.background: Theme.secondaryContainer
    Material.foreground: Theme.onSecondaryContainer
    Material.elevation: 0

    // Enter presses the focused button as Space does.
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing { control: root }
}
