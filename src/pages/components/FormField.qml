import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components

// A text field with its label, a leading icon and its validation message under it.
ColumnLayout {
    id: root

    property string label
    property string icon
    property string errorText
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias field: input
    default property alias trailing: trailingRow.data

    signal accepted()
    signal edited(string text)

    spacing: 0

    Label {
        text: root.label
        font.pixelSize: 12
        color: root.errorText !== "" ? Theme.error : Theme.onSurfaceVariant
    }

    TextField {
        id: input
        Layout.fillWidth: true
        leftPadding: 36
        rightPadding: trailingRow.width + 4
        selectByMouse: true
        onAccepted: root.accepted()
        onTextEdited: root.edited(text)

        Icon {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            color: root.errorText !== "" ? Theme.error : Theme.onSurfaceVariant
        }
        Row {
            id: trailingRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Label {
        Layout.fillWidth: true
        visible: root.errorText !== ""
        text: root.errorText
        font.pixelSize: 12
        color: Theme.error
        wrapMode: Text.Wrap
    }
}
