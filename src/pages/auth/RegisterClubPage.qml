import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Auth

// A new president registers the club and the president's account.
Page {
    id: page

    header: AppBar {
        title: "Créer mon club"
        showBack: page.StackView.index > 0
    }
    background: Rectangle { color: Theme.background }

    RegisterClubPageState {
        id: registration
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        // As on the sign-in page: centred while it fits, scrolling from the top once not.
        contentHeight: Math.max(form.implicitHeight + 48, height)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            objectName: "registrationForm"
            anchors.centerIn: parent
            width: Math.min(600, scroller.width) - 48
            spacing: 14

            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                text: "CRÉER MON CLUB"
                font.pixelSize: 28
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
            }
            FormField {
                Layout.fillWidth: true
                label: "Nom du club"
                icon: "groups"
                text: registration.clubName
                errorText: registration.clubNameError
                onEdited: (text) => registration.clubName = text
            }
            FormField {
                Layout.fillWidth: true
                label: "Nom du président"
                icon: "person"
                text: registration.presidentName
                errorText: registration.presidentNameError
                onEdited: (text) => registration.presidentName = text
            }
            FormField {
                Layout.fillWidth: true
                label: "Adresse e-mail"
                icon: "email"
                inputMethodHints: Qt.ImhEmailCharactersOnly
                text: registration.email
                errorText: registration.emailError
                onEdited: (text) => registration.email = text
            }
            FormField {
                Layout.fillWidth: true
                label: "Numéro de téléphone"
                icon: "phone"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: registration.phone
                errorText: registration.phoneError
                onEdited: (text) => registration.phone = text
            }
            PasswordField {
                Layout.fillWidth: true
                label: "Mot de passe"
                hidden: registration.passwordHidden
                text: registration.password
                errorText: registration.passwordError
                onEdited: (text) => registration.password = text
                onToggleRequested: registration.togglePasswordHidden()
            }
            PasswordField {
                Layout.fillWidth: true
                label: "Confirmer le mot de passe"
                icon: "lock_reset"
                hidden: registration.confirmationHidden
                text: registration.confirmation
                errorText: registration.confirmationError
                onEdited: (text) => registration.confirmation = text
                onToggleRequested: registration.toggleConfirmationHidden()
            }
            BusyButton {
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                Layout.topMargin: 8
                text: "CRÉER LE CLUB"
                busy: registration.busy
                onClicked: registration.createClub()
            }
        }
    }
}
