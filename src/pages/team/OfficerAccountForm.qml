import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Team

// The account form of one officer's role; the secretary's and the treasurer's pages
// give it their role, texts and colours.
Page {
    id: page

    property clubValue club
    property int role: OfficerFormState.Secretary
    property color accent: Theme.blue700
    property color headerFrom
    property color headerTo
    property string headerIcon
    property string headerTitle
    property string cardIcon
    property color cardIconColor
    property string cardHeading
    property string noticeIcon
    property color noticeColor
    property color noticeTint
    property string noticeText
    property string buttonIcon
    property string buttonText

    header: AppBar {
        title: page.title
        showBack: page.StackView.index > 0
    }
    background: Rectangle { color: Theme.paleBackground }

    OfficerFormState {
        id: form
        role: page.role
        club: page.club
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (scroller.width - width) / 2
            y: 24
            width: Math.min(1050, scroller.width - 48)
            spacing: 20

            TeamHeader {
                Layout.fillWidth: true
                from: page.headerFrom
                to: page.headerTo
                icon: page.headerIcon
                overline: "NOUVEAU RESPONSABLE"
                title: page.headerTitle
                subtitle: form.clubName
            }

            Pane {
                Layout.fillWidth: true
                padding: 24
                Material.background: Theme.surface
                Material.elevation: 1

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 16

                    RowLayout {
                        spacing: 12
                        Icon {
                            name: page.cardIcon
                            color: page.cardIconColor
                        }
                        Label {
                            Layout.fillWidth: true
                            text: page.cardHeading
                            font.pixelSize: 18
                            font.bold: true
                            wrapMode: Text.Wrap
                        }
                    }

                    GridLayout {
                        id: fields
                        Layout.fillWidth: true
                        columns: form.wideLayout(page.width) ? 2 : 1
                        columnSpacing: 16
                        rowSpacing: 12

                        FormField {
                            objectName: "nameField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Nom complet"
                            icon: "person"
                            text: form.displayName
                            errorText: form.displayNameError
                            onEdited: (text) => form.displayName = text
                        }
                        FormField {
                            objectName: "phoneField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Numéro de téléphone"
                            icon: "phone"
                            inputMethodHints: Qt.ImhDialableCharactersOnly
                            text: form.phone
                            errorText: form.phoneError
                            onEdited: (text) => form.phone = text
                        }
                        FormField {
                            objectName: "emailField"
                            Layout.fillWidth: true
                            Layout.columnSpan: fields.columns
                            label: "Adresse e-mail"
                            icon: "email"
                            inputMethodHints: Qt.ImhEmailCharactersOnly
                            text: form.email
                            errorText: form.emailError
                            onEdited: (text) => form.email = text
                        }
                        PasswordField {
                            objectName: "passwordField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Mot de passe"
                            hidden: form.passwordHidden
                            text: form.password
                            errorText: form.passwordError
                            onEdited: (text) => form.password = text
                            onToggleRequested: form.togglePasswordHidden()
                        }
                        PasswordField {
                            objectName: "confirmationField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "Confirmer le mot de passe"
                            icon: "lock_reset"
                            hidden: form.confirmationHidden
                            text: form.confirmation
                            errorText: form.confirmationError
                            onEdited: (text) => form.confirmation = text
                            onToggleRequested: form.toggleConfirmationHidden()
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: noticeRow.implicitHeight + 28
                        radius: 12
                        color: page.noticeTint

                        RowLayout {
                            id: noticeRow
                            anchors.fill: parent
                            anchors.margins: 14
                            spacing: 12
                            Icon {
                                Layout.alignment: Qt.AlignTop
                                name: page.noticeIcon
                                color: page.noticeColor
                            }
                            Label {
                                Layout.fillWidth: true
                                text: page.noticeText
                                font.pixelSize: 14
                                color: Theme.ink800
                                wrapMode: Text.Wrap
                            }
                        }
                    }

                    Button {
                        id: submit
                        objectName: "createOfficerButton"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 54
                        enabled: !form.busy
                        topInset: 0
                        bottomInset: 0
                        Material.background: page.accent
                        Material.elevation: 2
                        Accessible.name: page.buttonText
                        onClicked: form.create()
                        Keys.onReturnPressed: submit.clicked()
                        Keys.onEnterPressed: submit.clicked()

                        FocusRing { control: submit }

                        background: Rectangle {
                            radius: 10
                            color: submit.down ? Qt.darker(page.accent, 1.15) : page.accent
                            opacity: submit.enabled ? 1 : 0.75
                        }
                        contentItem: RowLayout {
                            spacing: 10
                            Item { Layout.fillWidth: true }
                            BusyIndicator {
                                Layout.preferredWidth: 22
                                Layout.preferredHeight: 22
                                padding: 0
                                visible: form.busy
                                running: form.busy
                                Material.accent: "white"
                            }
                            Icon {
                                visible: !form.busy
                                name: page.buttonIcon
                                color: "white"
                            }
                            Label {
                                text: form.busy ? "CRÉATION EN COURS..." : page.buttonText
                                font.bold: true
                                font.pixelSize: 15
                                color: "white"
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }
                }
            }
        }
    }
}
