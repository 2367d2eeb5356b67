import QtQuick
import QtQuick.Controls
import Velmaron.Components

// An amount in whole FCFA: the field with its label and the unit at its end.
FormField {
    icon: "payments"
    inputMethodHints: Qt.ImhDigitsOnly

    Label {
        rightPadding: 12
        text: "FCFA"
        color: Theme.onSurfaceVariant
    }
}
