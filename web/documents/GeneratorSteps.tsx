// The generator wizard's two steps. They hold no state: the page passes
// everything in and hears every action back.
import { Button, Input, Tooltip } from 'antd';
import type { MessageInstance } from 'antd/es/message/interface';
import { ArrowRightOutlined, ExperimentOutlined, FileTextOutlined, LeftOutlined, RightCircleFilled, SendOutlined } from '@ant-design/icons';
import { WithExtensions, WordUpload, type Translate } from './parts';
import { generatorSizeLine, type FileRecord } from './wizard';

export interface GeneratorUploadStepProps {
  fileList: FileRecord[];
  setFileList: (list: FileRecord[]) => void;
  isActive: boolean;
  isCompleted: boolean;
  onNext: () => void;
  messageApi: MessageInstance;
  t: Translate;
  isRTL: boolean;
}

export function GeneratorUploadStep({ fileList, setFileList, isActive, isCompleted, onNext, messageApi, t, isRTL }: GeneratorUploadStepProps) {
  return (
    <div className="document-step-content" style={isActive ? undefined : { display: 'none' }}>
      <p>
        <WithExtensions text={t('document_generator.file.description')} />
      </p>
      <WordUpload
        fileList={fileList}
        setFileList={setFileList}
        isActive={isActive}
        messageApi={messageApi}
        t={t}
        owner="DocumentGenerator"
        sizeLine={generatorSizeLine}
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

export interface GeneratorInstructionsStepProps {
  instructionsValue: string;
  setInstructionsValue: (text: string) => void;
  isActive: boolean;
  isCompleted: boolean;
  onPrev: () => void;
  onSubmit: () => void;
  handleImproveInstructions: () => void;
  handleInsertExample: () => void;
  isImproving: boolean;
  isLoading: boolean;
  t: Translate;
}

export function GeneratorInstructionsStep(props: GeneratorInstructionsStepProps) {
  const { instructionsValue, setInstructionsValue, isActive, isCompleted, onPrev, onSubmit, isImproving, isLoading, t } = props;
  return (
    <div className="document-step-content" style={isActive ? undefined : { display: 'none' }}>
      <div className="document-instructions-container">
        <p className="document-instructions-description">{t('document_generator.instructions.description')}</p>
        <div className="document-example-row">
          <Tooltip title={t('document_generator.insert_example_tooltip')}>
            <Button className="document-example-button" icon={<FileTextOutlined />} onClick={props.handleInsertExample}>
              {t('document_generator.insert_example')}
            </Button>
          </Tooltip>
        </div>
      </div>
      <Input.TextArea
        className="document-textarea"
        rows={8}
        dir="auto"
        placeholder={t('document_generator.instructions.placeholder')}
        value={instructionsValue}
        onChange={(e) => setInstructionsValue(e.target.value)}
      />
      <div className="document-button-container">
        <Button className="document-back-button" icon={<ArrowRightOutlined />} onClick={onPrev}>
          {t('document_generator.steps.back')}
        </Button>
        <div className="document-button-group">
          <Button
            className="document-improve-button"
            icon={<ExperimentOutlined />}
            disabled={instructionsValue === '' || isImproving}
            loading={isImproving}
            onClick={props.handleImproveInstructions}
          >
            {t('document_generator.submit.improve_instructions_short')}
          </Button>
          <Button
            type="primary"
            htmlType="submit"
            className="document-submit-button"
            icon={<RightCircleFilled />}
            disabled={!isCompleted}
            loading={isLoading}
            onClick={onSubmit}
          >
            {t('document_generator.submit.button')}
          </Button>
        </div>
      </div>
    </div>
  );
}
