import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components

// A labelled value of the information dialogs; the value can be selected and copied.
ColumnLayout {
    id: root

    property string label
    property string value

    spacing: 2

    Label {
        text: root.label
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.onSurfaceVariant
    }
    TextEdit {
        Layout.fillWidth: true
        text: root.value
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: 15
        color: Theme.onSurface
    }
}
