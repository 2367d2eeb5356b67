import QtQuick
import QtQuick.Controls

// The spinner of a page or section whose read is under way; hidden once it is over.
BusyIndicator {
    visible: running
}
