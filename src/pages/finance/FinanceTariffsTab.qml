import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Finance

// The club's three fee amounts, read when the tab is built and saved together.
Flickable {
    id: root

    property clubValue club
    property FinancePageState finance

    objectName: "financeTariffs"
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 40
    ScrollBar.vertical: ScrollBar {}

    FinanceTariffsState {
        id: tariffs
        club: root.club
        page: root.finance
    }
    Component.onCompleted: tariffs.load()

    LoadingState {
        anchors.centerIn: parent
        running: tariffs.loading
    }

    ColumnLayout {
        id: column
        x: (root.width - width) / 2
        y: 16
        width: Math.min(720, root.width - 48)
        visible: !tariffs.loading
        spacing: 16

        Label {
            text: "Paramétrage des tarifs"
            font.bold: true
            font.pixelSize: 20
        }
        Label {
            Layout.fillWidth: true
            text: "Les montants configurés ici servent de référence aux futurs paiements. Les paiements déjà enregistrés conservent leur montant historique."
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        FinanceAmountField {
            objectName: "assuranceField"
            Layout.fillWidth: true
            label: "Assurance annuelle"
            text: tariffs.assuranceText
            onEdited: (text) => tariffs.assuranceText = text
            onAccepted: tariffs.save()
        }
        FinanceAmountField {
            objectName: "trainingField"
            Layout.fillWidth: true
            label: "Entraînement mensuel"
            text: tariffs.trainingText
            onEdited: (text) => tariffs.trainingText = text
            onAccepted: tariffs.save()
        }
        FinanceAmountField {
            objectName: "registrationField"
            Layout.fillWidth: true
            label: "Inscription"
            text: tariffs.registrationText
            onEdited: (text) => tariffs.registrationText = text
            onAccepted: tariffs.save()
        }
        BusyButton {
            objectName: "saveTariffsButton"
            Layout.alignment: Qt.AlignLeft
            text: tariffs.saving ? "Enregistrement..." : "Enregistrer les tarifs"
            busy: tariffs.saving
            leftPadding: 44
            onClicked: tariffs.save()
            Icon {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "save"
                size: 20
                color: parent.enabled ? Theme.onPrimary : Theme.onSurfaceVariant
            }
        }
    }
}
