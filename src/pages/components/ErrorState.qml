import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components

// A read that failed, in place of what it would have shown: the sentence and a retry.
ColumnLayout {
    id: root

    property string text

    signal retryRequested()

    spacing: 12

    Icon {
        Layout.alignment: Qt.AlignHCenter
        name: "error_outline"
        size: 48
        color: Theme.error
    }
    Label {
        Layout.fillWidth: true
        text: root.text
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    BusyButton {
        Layout.alignment: Qt.AlignHCenter
        text: "Réessayer"
        onClicked: root.retryRequested()
    }
}
