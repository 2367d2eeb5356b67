import QtQuick
import QtQuick.Controls
import Velmaron.Components

// Shown while the sign-in state or the profile and club are being read.
Page {
    background: Rectangle { color: Theme.background }

    BusyIndicator {
        anchors.centerIn: parent
        running: true
    }
}
