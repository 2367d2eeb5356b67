import QtQuick
import QtQuick.Controls
import Velmaron

// A password field with the eye that shows or hides the characters.
FormField {
    id: root

    property bool hidden: true

    signal toggleRequested()

    icon: "lock"
    echoMode: hidden ? TextInput.Password : TextInput.Normal

    ToolButton {
        width: 40
        height: 40
        // Open eye while hidden, struck-through eye while shown.
        contentItem: Icon { name: root.hidden ? "visibility" : "visibility_off"; color: Theme.onSurfaceVariant }
        onClicked: root.toggleRequested()
    }
}
