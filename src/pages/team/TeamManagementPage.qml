import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Team

// The president's team page: the club's band, the secretary's and the treasurer's
// cards, each opening its account form, and the notice on separate accounts.
Page {
    id: page

    property clubValue club

    title: "Gestion de l’équipe"
    header: AppBar {
        title: page.title
    }
    background: Rectangle { color: Theme.paleBackground }

    TeamManagementPageState {
        id: team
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
            x: 24
            y: 24
            width: scroller.width - 48
            spacing: 20

            TeamHeader {
                Layout.fillWidth: true
                from: Theme.blue800
                to: Theme.indigo800
                icon: "groups"
                overline: "GESTION DE L’ÉQUIPE"
                title: team.clubName
                subtitle: "Gérez les responsables administratifs et financiers de votre club."
            }
            Label {
                Layout.topMargin: 4
                text: "RESPONSABLES DU CLUB"
                font.pixelSize: 14
                font.bold: true
                font.letterSpacing: 1
                color: Theme.ink700
            }
            GridLayout {
                id: cards
                Layout.fillWidth: true
                columns: team.cardColumns(page.width)
                columnSpacing: 20
                rowSpacing: 20

                TeamRoleCard {
                    objectName: "secretaryCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    // Equal shares of the row, whatever the texts' widths.
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: team.cardHeight(column.width, cards.columnSpacing, page.width)
                    iconName: "badge"
                    title: "Secrétaire"
                    subtitle: "Responsable administratif"
                    description: "Inscriptions, dossiers des élèves, présences et gestion administrative."
                    accent: Theme.blue700
                    onClicked: team.openSecretaryForm()
                }
                TeamRoleCard {
                    objectName: "treasurerCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    // Equal shares of the row, whatever the texts' widths.
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: team.cardHeight(column.width, cards.columnSpacing, page.width)
                    iconName: "account_balance_wallet"
                    title: "Trésorier"
                    subtitle: "Responsable financier"
                    description: "Cotisations, paiements et opérations financières du club."
                    accent: Theme.teal600
                    onClicked: team.openTreasurerForm()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: notice.implicitHeight + 40
                radius: 16
                color: Theme.blue50
                border.color: Theme.blue100

                RowLayout {
                    id: notice
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 16
                    Icon {
                        Layout.alignment: Qt.AlignTop
                        name: "shield"
                        size: 30
                        color: Theme.blue800
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Label {
                            Layout.fillWidth: true
                            text: "Sécurité et droits d’accès"
                            font.pixelSize: 16
                            font.bold: true
                            color: Theme.blue900
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "Chaque responsable possède son propre compte Firebase et ses propres identifiants de connexion."
                            font.pixelSize: 14
                            color: Theme.navy
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "Les droits sont séparés : le Secrétaire gère l’administratif, tandis que le Trésorier gère les finances."
                            font.pixelSize: 14
                            color: Theme.navy
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
