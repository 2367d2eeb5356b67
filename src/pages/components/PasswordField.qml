import QtQuick
import Velmaron.Components

// A password field with the eye that shows or hides the characters.
FormField {
    id: root

    property bool hidden: true

    signal toggleRequested()

    icon: "lock"
    echoMode: hidden ? TextInput.Password : TextInput.Normal

    IconButton {
        width: 40
        height: 40
        // Open eye while hidden, struck-through eye while shown.
        iconName: root.hidden ? "visibility" : "visibility_off"
        iconColor: Theme.onSurfaceVariant
        onClicked: root.toggleRequested()
    }
}
