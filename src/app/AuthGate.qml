import QtQuick
import QtQuick.Controls
import Velmaron

// The first page: the loading screen, the welcome page or the signed-in shell,
// as the sign-in state decides.
Page {
    AuthGateState {
        id: gate
        onViewChanged: content.show()
    }

    Loader {
        id: content

        function show() {
            setSource(gate.view.url, gate.view.properties)
        }

        anchors.fill: parent
        Component.onCompleted: show()
    }
}
