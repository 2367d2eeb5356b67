import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Auth

// Sign-in with an e-mail address and a password.
Page {
    id: page

    header: AppBar {
        title: "Se connecter"
        showBack: page.StackView.index > 0
    }

    LoginPageState {
        id: login
    }

    VelmaronBackground {
        anchors.fill: parent

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: Math.max(form.implicitHeight + 48, height)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: form
                anchors.centerIn: parent
                width: Math.min(500, scroller.width) - 48
                spacing: 16

                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "sports_martial_arts"
                    size: 72
                    color: Theme.primary
                }
                Label {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    text: "CONNEXION"
                    font.pixelSize: 28
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                }
                FormField {
                    id: emailField
                    Layout.fillWidth: true
                    label: "Adresse e-mail"
                    icon: "email"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    text: login.email
                    errorText: login.emailError
                    onEdited: (text) => login.email = text
                    onAccepted: passwordField.field.forceActiveFocus()
                    Component.onCompleted: field.forceActiveFocus()
                }
                PasswordField {
                    id: passwordField
                    Layout.fillWidth: true
                    label: "Mot de passe"
                    hidden: login.passwordHidden
                    text: login.password
                    errorText: login.passwordError
                    onEdited: (text) => login.password = text
                    onToggleRequested: login.togglePasswordHidden()
                    onAccepted: login.login()
                }
                BusyButton {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 50
                    Layout.topMargin: 8
                    text: "SE CONNECTER"
                    busy: login.busy
                    onClicked: login.login()
                }
            }
        }
    }
}
