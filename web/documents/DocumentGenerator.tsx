// The Document Architect page: the generator wizard (one Word document and
// instructions, which the service may first improve), or the comparison.
import { useState } from 'react';
import { message } from 'antd';
import type { MessageInstance } from 'antd/es/message/interface';
import { ExperimentOutlined } from '@ant-design/icons';
import { useTranslation } from 'react-i18next';
import { signedInEmail } from '../account';
import { sendDocumentRequest, sendImproveInstructionsRequest, type DocumentFile } from '../ai';
import { VIEW_VERSIONS } from '../shell/common/constants';
import { logger } from '../shell/common/logger';
import { PageHeader } from '../shell/components/blocks';
import { DocumentCompare } from './DocumentCompare';
import { useDocumentWizard, WizardSteps, type WizardDefinition } from './DocumentWizard';
import { GeneratorInstructionsStep } from './GeneratorSteps';
import { generatorSizeLine, improveOutcome } from './wizard';
import './documents.css';

const GENERATOR: WizardDefinition = {
  owner: 'DocumentGenerator',
  files: [{ field: 'file', texts: 'document_generator.file', what: 'file' }],
  stepTitles: ['document_generator.steps.upload', 'document_generator.steps.instructions'],
  instructionsLabel: 'document_generator.instructions.label',
  instructionsIcon: <ExperimentOutlined />,
  completion: 'document_generator.completion_modal',
  sizeLine: generatorSizeLine,
};

const IMPROVE_TOAST = 'improveInstructions';

function Generator({ messageApi }: { messageApi: MessageInstance }) {
  const { t } = useTranslation();
  const wizard = useDocumentWizard(GENERATOR, messageApi, t);
  const { instructions, setInstructions } = wizard;
  const [isImproving, setIsImproving] = useState(false);

  const insertExample = () => {
    const text = t('document_generator.example_text');
    setInstructions(text);
    wizard.setCurrentStep(wizard.instructionsStep);
    logger.info('DocumentGenerator: Example text inserted', { textLength: text.length });
    void messageApi.success(t('document_generator.example_inserted'));
  };

  const onSubmit = () =>
    wizard.submit(async () => {
      const email = signedInEmail();
      const [record] = wizard.files[0];
      const file = record.originFileObj;
      logger.info('DocumentGenerator: Starting document submission process', {
        email,
        hasInstructions: instructions !== '',
        fileSize: record.size,
      });
      if (!file) throw new Error('File is not available');
      return sendDocumentRequest(file as DocumentFile, instructions, email);
    });

  const handleImproveInstructions = async () => {
    if (instructions === '') {
      logger.warn('DocumentGenerator: Improve instructions attempted with empty instructions');
      void messageApi.error(t('document_generator.instructions.required'));
      return;
    }
    wizard.setIsLoading(true);
    setIsImproving(true);
    logger.info('DocumentGenerator: Showing improve instructions loading message');
    void messageApi.open({ key: IMPROVE_TOAST, type: 'loading', content: t('document_generator.submit.improving'), duration: 0 });
    try {
      await wizard.form.validateFields(['instructions']);
      const result = await sendImproveInstructionsRequest(instructions, signedInEmail(), wizard.files[0][0]?.name);
      if (!result.success) {
        logger.error('DocumentGenerator: API error response', result.data?.result);
        void messageApi.open({
          key: IMPROVE_TOAST,
          type: 'error',
          content: result.data?.result || t('document_generator.submit.error'),
          duration: 5,
        });
        return;
      }
      const outcome = improveOutcome(result);
      if (outcome.kind === 'noContent') logger.info('DocumentGenerator: Improve instructions API success but no content');
      else setInstructions(outcome.instructions);
      const toast =
        outcome.kind === 'extracted'
          ? 'document_generator.submit.improve_instructions.api_response_extracted'
          : 'document_generator.submit.improve_instructions.success';
      void messageApi.open({ key: IMPROVE_TOAST, type: 'success', content: t(toast), duration: 3 });
    } catch (e) {
      logger.error('DocumentGenerator: Error in handleImproveInstructions', e);
      void messageApi.open({
        key: IMPROVE_TOAST,
        type: 'error',
        content: t('document_generator.submit.improve_instructions.error'),
        duration: 3,
      });
    } finally {
      wizard.setIsLoading(false);
      setIsImproving(false);
    }
  };

  return (
    <div className="document-column" data-wizard="generator">
      <WizardSteps
        wizard={wizard}
        instructionsContent={
          <GeneratorInstructionsStep
            instructionsValue={instructions}
            setInstructionsValue={setInstructions}
            isActive
            isCompleted={wizard.completed[wizard.instructionsStep]}
            onPrev={wizard.back}
            onSubmit={() => void onSubmit()}
            handleImproveInstructions={() => void handleImproveInstructions()}
            handleInsertExample={insertExample}
            isImproving={isImproving}
            isLoading={wizard.isLoading}
            t={t}
          />
        }
      />
    </div>
  );
}

export function DocumentGenerator({ initialTab = 'generator' }: { initialTab?: string }) {
  const { t } = useTranslation();
  const [messageApi, toastHolder] = message.useMessage();
  const compare = initialTab === 'compare';
  return (
    <div className="content-wrapper documents-page" data-page="documents" data-initial-tab={initialTab}>
      {toastHolder}
      <div className="content-container">
        <PageHeader
          title={t(compare ? 'document_compare.title' : 'document_generator.title')}
          description={t(compare ? 'document_compare.description' : 'document_generator.description')}
          version={VIEW_VERSIONS.DOCUMENT_GENERATOR}
        />
        {compare ? (
          <div className="document-column">
            <DocumentCompare />
          </div>
        ) : (
          <Generator messageApi={messageApi} />
        )}
      </div>
    </div>
  );
}
