// The Document Architect page: the generator wizard (one Word document and
// instructions, which the service may first improve), or the comparison.
import { useState } from 'react';
import { Card, Form, message, Steps } from 'antd';
import type { MessageInstance } from 'antd/es/message/interface';
import { CheckCircleFilled, ExperimentOutlined, FileWordOutlined } from '@ant-design/icons';
import { useTranslation } from 'react-i18next';
import { sendDocumentRequest, sendImproveInstructionsRequest, type DocumentFile } from '../account/aiClient';
import { VIEW_VERSIONS } from '../shell/common/constants';
import { logger } from '../shell/common/logger';
import { PageHeader } from '../studio/blocks';
import { DocumentCompare } from './DocumentCompare';
import { GeneratorInstructionsStep, GeneratorUploadStep } from './GeneratorSteps';
import {
  CompletionModal,
  ErrorPanel,
  FieldSlot,
  FileSummary,
  InstructionsSummary,
  LoadingOverlay,
  signedInEmail,
  StepCardTitle,
  useFieldValue,
  useRTL,
} from './parts';
import {
  failureNotification,
  improveOutcome,
  instructionsSummary,
  NO_NOTIFICATION,
  stepCardClass,
  stepStatus,
  type FileRecord,
  type Notification,
} from './wizard';
import './documents.css';

const IMPROVE_TOAST = 'improveInstructions';

function Generator({ messageApi }: { messageApi: MessageInstance }) {
  const { t } = useTranslation();
  const { isRTL } = useRTL();
  const [form] = Form.useForm();
  const [fileList, setFileList] = useState<FileRecord[]>([]);
  const [instructionsValue, setInstructionsValue] = useState('');
  const [currentStep, setCurrentStep] = useState(0);
  const [editingStep, setEditingStep] = useState<number | null>(null);
  const [isLoading, setIsLoading] = useState(false);
  const [isImproving, setIsImproving] = useState(false);
  const [completionModalOpen, setCompletionModalOpen] = useState(false);
  const [notification, setNotification] = useState<Notification>(NO_NOTIFICATION);
  const completed = [fileList.length > 0, instructionsValue !== ''];

  useFieldValue(form, 'file', fileList[0]);
  useFieldValue(form, 'instructions', instructionsValue);

  const showNotification = (next: Notification) => {
    logger.info('DocumentGenerator: Notification displayed', { type: next.type, message: next.message });
    setNotification(next);
  };

  const onNext = () => {
    if (currentStep === 0 && fileList.length === 0) {
      logger.warn('DocumentGenerator: Next step attempted without file');
      void messageApi.error(t('document_generator.file.required'));
      return;
    }
    logger.info('DocumentGenerator: Moving to next step', { fromStep: currentStep, toStep: currentStep + 1 });
    setCurrentStep(1);
    setEditingStep(null);
  };

  const onPrev = () => {
    if (currentStep > 0) setCurrentStep(currentStep - 1);
  };

  const changeFile = () => {
    logger.info('DocumentGenerator: File upload field reset', { fromStep: currentStep, toStep: 0 });
    setFileList([]);
    setCurrentStep(0);
    void messageApi.info(t('document_generator.file.reset') || 'File upload reset. Please select a new file.');
  };

  const changeInstructions = () => {
    setEditingStep(1);
    setCurrentStep(1);
  };

  const insertExample = () => {
    const text = t('document_generator.example_text');
    setInstructionsValue(text);
    setCurrentStep(1);
    logger.info('DocumentGenerator: Example text inserted', { textLength: text.length });
    void messageApi.success(t('document_generator.example_inserted'));
  };

  const onSubmit = async () => {
    if (fileList.length === 0) {
      logger.warn('DocumentGenerator: Submission attempted without file');
      void messageApi.error(t('document_generator.file.required'));
      setCurrentStep(0);
      return;
    }
    setIsLoading(true);
    setNotification(NO_NOTIFICATION);
    try {
      const email = signedInEmail();
      const file = fileList[0].originFileObj;
      logger.info('DocumentGenerator: Starting document submission process', {
        email,
        hasInstructions: instructionsValue !== '',
        fileSize: fileList[0].size,
      });
      if (!file) throw new Error('File is not available');
      const result = await sendDocumentRequest(file as DocumentFile, instructionsValue, email);
      if (result.success) {
        logger.info('DocumentGenerator: Document submission successful');
        setCompletionModalOpen(true);
      } else {
        logger.error('DocumentGenerator: Document submission API error', result.data?.result);
        showNotification(failureNotification(result, t('document_generator.submit.error')));
      }
    } catch (e) {
      logger.error('DocumentGenerator: Document submission failed', e instanceof Error ? { message: e.message, stack: e.stack } : e);
      showNotification(failureNotification(undefined, t('document_generator.submit.error')));
    } finally {
      setIsLoading(false);
    }
  };

  const handleImproveInstructions = async () => {
    if (instructionsValue === '') {
      logger.warn('DocumentGenerator: Improve instructions attempted with empty instructions');
      void messageApi.error(t('document_generator.instructions.required'));
      return;
    }
    setIsLoading(true);
    setIsImproving(true);
    logger.info('DocumentGenerator: Showing improve instructions loading message');
    void messageApi.open({ key: IMPROVE_TOAST, type: 'loading', content: t('document_generator.submit.improving'), duration: 0 });
    try {
      await form.validateFields(['instructions']);
      const result = await sendImproveInstructionsRequest(instructionsValue, signedInEmail(), fileList[0]?.name);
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
      else setInstructionsValue(outcome.instructions);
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
      setIsLoading(false);
      setIsImproving(false);
    }
  };

  const dismiss = () => {
    logger.info('DocumentGenerator: Error notification dismissed', { message: notification.message });
    setNotification({ ...notification, visible: false });
  };

  const closeCompletion = () => {
    setCompletionModalOpen(false);
    form.resetFields();
    setFileList([]);
    setInstructionsValue('');
    setCurrentStep(0);
    setEditingStep(null);
    setNotification(NO_NOTIFICATION);
    logger.info('DocumentGenerator: Form completely reset');
  };

  // A card that is neither open nor complete shows its title alone.
  const cardClass = (step: number) =>
    `${stepCardClass(step, completed, currentStep, editingStep)}${step === currentStep || completed[step] ? '' : ' document-step-closed'}`;
  const stepIcon = (step: number) =>
    completed[step] ? <CheckCircleFilled /> : step === 0 ? <FileWordOutlined /> : <ExperimentOutlined />;

  return (
    <div className="document-column" data-wizard="generator">
      {isLoading && <LoadingOverlay t={t} />}
      <CompletionModal
        open={completionModalOpen}
        title={t('document_generator.completion_modal.title')}
        message={t('document_generator.completion_modal.message')}
        t={t}
        onOk={closeCompletion}
      />
      <Card className="document-progress-card">
        <Steps
          current={currentStep}
          items={['document_generator.steps.upload', 'document_generator.steps.instructions'].map((key, step) => ({
            title: t(key),
            status: stepStatus(step, completed, currentStep, editingStep),
            icon: stepIcon(step),
          }))}
        />
      </Card>
      <Form form={form} layout="vertical" className="formContainer">
        <Card
          className={cardClass(0)}
          data-step={0}
          title={<StepCardTitle number={1} complete={completed[0]} label={t('document_generator.file.label')} />}
        >
          <Form.Item name="file" className="document-step-field" rules={[{ required: true, message: t('document_generator.file.required') }]}>
            <FieldSlot>
              {currentStep === 0 ? (
                <GeneratorUploadStep
                  fileList={fileList}
                  setFileList={setFileList}
                  isActive
                  isCompleted={completed[0]}
                  onNext={onNext}
                  messageApi={messageApi}
                  t={t}
                  isRTL={isRTL}
                />
              ) : completed[0] ? (
                <FileSummary text={t('document_generator.file.selected')} changeLabel={t('document_generator.steps.change')} onChange={changeFile} />
              ) : null}
            </FieldSlot>
          </Form.Item>
        </Card>
        <Card
          className={cardClass(1)}
          data-step={1}
          title={<StepCardTitle number={2} complete={completed[1]} label={t('document_generator.instructions.label')} />}
        >
          <Form.Item
            name="instructions"
            className="document-step-field"
            rules={[{ required: true, message: t('document_generator.instructions.required') }]}
          >
            <FieldSlot>
              {currentStep === 1 ? (
                <GeneratorInstructionsStep
                  instructionsValue={instructionsValue}
                  setInstructionsValue={setInstructionsValue}
                  isActive
                  isCompleted={completed[1]}
                  onPrev={onPrev}
                  onSubmit={() => void onSubmit()}
                  handleImproveInstructions={() => void handleImproveInstructions()}
                  handleInsertExample={insertExample}
                  isImproving={isImproving}
                  isLoading={isLoading}
                  t={t}
                />
              ) : completed[1] ? (
                <InstructionsSummary
                  text={instructionsSummary(instructionsValue)}
                  changeLabel={t('document_generator.steps.change')}
                  onChange={changeInstructions}
                />
              ) : null}
            </FieldSlot>
          </Form.Item>
        </Card>
        {notification.visible && <ErrorPanel message={notification.message} t={t} onDismiss={dismiss} />}
      </Form>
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
