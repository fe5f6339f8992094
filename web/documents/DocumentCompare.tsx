// The comparison wizard: an original and a new version of a Word document,
// with instructions, sent together for the service to compare.
import { useEffect, useState } from 'react';
import { Button, Card, Form, Input, message, Steps } from 'antd';
import type { MessageInstance } from 'antd/es/message/interface';
import { CheckCircleFilled, FileTextOutlined, FileWordOutlined, LeftOutlined, SendOutlined } from '@ant-design/icons';
import { useTranslation } from 'react-i18next';
import { sendDocumentRequest, type DocumentFile } from '../account/aiClient';
import { logger } from '../shell/common/logger';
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
  WithExtensions,
  WordUpload,
  type Translate,
} from './parts';
import {
  compareSizeLine,
  failureNotification,
  instructionsSummary,
  NO_NOTIFICATION,
  stepCardClass,
  stepStatus,
  type FileRecord,
  type Notification,
} from './wizard';

export interface CompareUploadStepProps {
  fileList: FileRecord[];
  setFileList: (list: FileRecord[]) => void;
  isActive: boolean;
  isCompleted: boolean;
  onNext: () => void;
  messageApi: MessageInstance;
  t: Translate;
  isRTL: boolean;
  description: string;
}

export function CompareUploadStep({ fileList, setFileList, isActive, isCompleted, onNext, messageApi, t, isRTL, description }: CompareUploadStepProps) {
  return (
    <div className="document-step-content" style={isActive ? undefined : { display: 'none' }}>
      <p>
        <WithExtensions text={description} />
      </p>
      <WordUpload
        fileList={fileList}
        setFileList={setFileList}
        isActive={isActive}
        messageApi={messageApi}
        t={t}
        owner="DocumentCompare"
        sizeLine={compareSizeLine}
      />
      {isActive && (
        <div className="document-next-row">
          <Button
            type="primary"
            size="large"
            className="document-next-button"
            disabled={!isCompleted}
            icon={isRTL ? <LeftOutlined /> : <SendOutlined />}
            onClick={onNext}
          >
            {t('document_generator.steps.next')}
          </Button>
        </div>
      )}
    </div>
  );
}

export interface CompareInstructionsStepProps {
  instructionsValue: string;
  setInstructionsValue: (text: string) => void;
  isActive: boolean;
  isCompleted: boolean;
  onPrev: () => void;
  onSubmit: () => void;
  isLoading: boolean;
  t: Translate;
}

export function CompareInstructionsStep({ instructionsValue, setInstructionsValue, isActive, isCompleted, onPrev, onSubmit, isLoading, t }: CompareInstructionsStepProps) {
  return (
    <div className="document-step-content" style={isActive ? undefined : { display: 'none' }}>
      <div className="document-instructions-container">
        <p className="document-instructions-description">{t('document_compare.instructions.description')}</p>
      </div>
      <Input.TextArea
        className="document-textarea"
        rows={8}
        dir="auto"
        placeholder={t('document_compare.instructions.placeholder')}
        value={instructionsValue}
        onChange={(e) => setInstructionsValue(e.target.value)}
      />
      <div className="document-button-container">
        <Button className="document-back-button" icon={<LeftOutlined />} onClick={onPrev}>
          {t('document_generator.steps.back')}
        </Button>
        <Button
          type="primary"
          htmlType="submit"
          className="document-submit-button"
          icon={<SendOutlined />}
          disabled={!isCompleted}
          loading={isLoading}
          onClick={onSubmit}
        >
          {t('document_generator.submit.button')}
        </Button>
      </div>
    </div>
  );
}

const STEP_KEYS = ['document_compare.steps.upload_original', 'document_compare.steps.upload_new', 'document_compare.steps.instructions'];

export function DocumentCompare() {
  const { t } = useTranslation();
  const { isRTL } = useRTL();
  const [messageApi, toastHolder] = message.useMessage();
  const [form] = Form.useForm();
  const [currentStep, setCurrentStep] = useState(0);
  const [editingStep, setEditingStep] = useState<number | null>(null);
  const [file1List, setFile1List] = useState<FileRecord[]>([]);
  const [file2List, setFile2List] = useState<FileRecord[]>([]);
  const [instructionsValue, setInstructionsValue] = useState('');
  const [isLoading, setIsLoading] = useState(false);
  const [completionModalOpen, setCompletionModalOpen] = useState(false);
  const [notification, setNotification] = useState<Notification>(NO_NOTIFICATION);
  const completed = [file1List.length > 0, file2List.length > 0, instructionsValue !== ''];

  useFieldValue(form, 'file1', file1List[0]);
  useFieldValue(form, 'file2', file2List[0]);
  useFieldValue(form, 'instructions', instructionsValue);

  useEffect(() => {
    logger.debug('DocumentCompare component mounted');
    return () => logger.debug('DocumentCompare component unmounted');
  }, []);

  const onNext = () => {
    if (currentStep === 0 && file1List.length === 0) {
      logger.warn('DocumentCompare: Next step attempted without original file');
      void messageApi.error(t('document_compare.file1.required'));
      return;
    }
    if (currentStep === 1 && file2List.length === 0) {
      logger.warn('DocumentCompare: Next step attempted without new file');
      void messageApi.error(t('document_compare.file2.required'));
      return;
    }
    logger.info('DocumentCompare: Moving to next step', { fromStep: currentStep, toStep: currentStep + 1 });
    setCurrentStep(Math.min(currentStep + 1, 2));
    setEditingStep(null);
  };

  const onPrev = () => {
    if (currentStep > 0) setCurrentStep(currentStep - 1);
  };

  const changeFile = (step: 0 | 1) => {
    (step === 0 ? setFile1List : setFile2List)([]);
    logger.info(step === 0 ? 'DocumentCompare: Original file upload field reset' : 'DocumentCompare: New file upload field reset', {
      fromStep: currentStep,
      toStep: step,
    });
    setCurrentStep(step);
    void messageApi.info(t('document_generator.file.reset') || 'File upload reset. Please select a new file.');
  };

  const editInstructions = () => {
    setEditingStep(2);
    setCurrentStep(2);
  };

  const onSubmit = async () => {
    if (file1List.length === 0) {
      logger.warn('DocumentCompare: Submission attempted without original file');
      void messageApi.error(t('document_compare.file1.required'));
      setCurrentStep(0);
      return;
    }
    if (file2List.length === 0) {
      logger.warn('DocumentCompare: Submission attempted without new file');
      void messageApi.error(t('document_compare.file2.required'));
      setCurrentStep(1);
      return;
    }
    setIsLoading(true);
    setNotification(NO_NOTIFICATION);
    try {
      const email = signedInEmail();
      logger.info('DocumentCompare: Starting document submission process', {
        hasInstructions: instructionsValue !== '',
        file1Size: file1List[0].size,
        file2Size: file2List[0].size,
      });
      const original = file1List[0].originFileObj;
      const newVersion = file2List[0].originFileObj;
      if (!original || !newVersion) throw new Error('Files are not available');
      const result = await sendDocumentRequest(original as DocumentFile, instructionsValue, email, 'doc_compare', newVersion as DocumentFile);
      if (result.success) {
        logger.info('DocumentCompare: Document submission successful');
        setCompletionModalOpen(true);
      } else {
        logger.error('DocumentCompare: Document submission API error', result.data?.result);
        setNotification(failureNotification(result, t('document_generator.submit.error')));
      }
    } catch (e) {
      logger.error('DocumentCompare: Document submission failed', e instanceof Error ? { message: e.message, stack: e.stack } : e);
      setNotification(failureNotification(undefined, t('document_generator.submit.error')));
    } finally {
      setIsLoading(false);
    }
  };

  const dismiss = () => {
    logger.info('DocumentCompare: Error notification dismissed', { message: notification.message });
    setNotification({ ...notification, visible: false });
  };

  const closeCompletion = () => {
    setCompletionModalOpen(false);
    form.resetFields();
    setFile1List([]);
    setFile2List([]);
    setInstructionsValue('');
    setCurrentStep(0);
    setEditingStep(null);
    setNotification(NO_NOTIFICATION);
    logger.info('DocumentCompare: Form completely reset');
  };

  // A card that is neither open nor complete shows its title alone.
  const cardClass = (step: number) =>
    `${stepCardClass(step, completed, currentStep, editingStep)}${step === currentStep || completed[step] ? '' : ' document-step-closed'}`;
  const stepIcon = (step: number) => (completed[step] ? <CheckCircleFilled /> : step < 2 ? <FileWordOutlined /> : <FileTextOutlined />);

  const fileCard = (step: 0 | 1) => {
    const key = step === 0 ? 'file1' : 'file2';
    const list = step === 0 ? file1List : file2List;
    return (
      <Card
        className={cardClass(step)}
        data-step={step}
        title={<StepCardTitle number={step + 1} complete={completed[step]} label={t(`document_compare.${key}.label`)} />}
      >
        <Form.Item name={key} className="document-step-field" rules={[{ required: true, message: t(`document_compare.${key}.required`) }]}>
          <FieldSlot>
            {currentStep === step ? (
              <CompareUploadStep
                fileList={list}
                setFileList={step === 0 ? setFile1List : setFile2List}
                isActive
                isCompleted={completed[step]}
                onNext={onNext}
                messageApi={messageApi}
                t={t}
                isRTL={isRTL}
                description={t(`document_compare.${key}.description`)}
              />
            ) : completed[step] ? (
              <FileSummary text={t(`document_compare.${key}.selected`)} changeLabel={t('document_generator.steps.change')} onChange={() => changeFile(step)} />
            ) : null}
          </FieldSlot>
        </Form.Item>
      </Card>
    );
  };

  return (
    <div className="content-wrapper" data-wizard="compare">
      {toastHolder}
      <div className="content-container">
        <div className="document-column">
          {isLoading && <LoadingOverlay t={t} />}
          <CompletionModal
            open={completionModalOpen}
            title={t('document_compare.completion_modal.title')}
            message={t('document_compare.completion_modal.message')}
            t={t}
            onOk={closeCompletion}
          />
          <Card className="document-progress-card">
            <Steps
              current={currentStep}
              items={STEP_KEYS.map((key, step) => ({
                title: t(key),
                status: stepStatus(step, completed, currentStep, editingStep),
                icon: stepIcon(step),
              }))}
            />
          </Card>
          <Form form={form} layout="vertical" className="formContainer">
            {fileCard(0)}
            {fileCard(1)}
            <Card
              className={cardClass(2)}
              data-step={2}
              title={<StepCardTitle number={3} complete={completed[2]} label={t('document_compare.instructions.label')} />}
            >
              <Form.Item
                name="instructions"
                className="document-step-field"
                rules={[{ required: true, message: t('document_generator.instructions.required') }]}
              >
                <FieldSlot>
                  {currentStep === 2 ? (
                    <CompareInstructionsStep
                      instructionsValue={instructionsValue}
                      setInstructionsValue={setInstructionsValue}
                      isActive
                      isCompleted={completed[2]}
                      onPrev={onPrev}
                      onSubmit={() => void onSubmit()}
                      isLoading={isLoading}
                      t={t}
                    />
                  ) : completed[2] ? (
                    <InstructionsSummary
                      text={instructionsSummary(instructionsValue)}
                      changeLabel={t('document_generator.steps.change')}
                      onChange={editInstructions}
                    />
                  ) : null}
                </FieldSlot>
              </Form.Item>
            </Card>
            {notification.visible && <ErrorPanel message={notification.message} t={t} onDismiss={dismiss} />}
          </Form>
        </div>
      </div>
    </div>
  );
}
