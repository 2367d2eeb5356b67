import QtQuick
import QtQuick.Controls
import Velmaron.Components

// The muted sentence shown where a list has nothing to show.
Label {
    color: Theme.onSurfaceVariant
    horizontalAlignment: Text.AlignHCenter
}
