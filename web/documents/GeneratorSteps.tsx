// The generator's instructions step, with its example text and its Improve
// button. It holds no state: the page passes everything in and hears every action back.
import { Button, Tooltip } from 'antd';
import { ArrowRightOutlined, ExperimentOutlined, FileTextOutlined, RightCircleFilled } from '@ant-design/icons';
import { InstructionsFrame, type InstructionsStepProps } from './parts';

export interface GeneratorInstructionsStepProps extends InstructionsStepProps {
  handleImproveInstructions: () => void;
  handleInsertExample: () => void;
  isImproving: boolean;
}

export function GeneratorInstructionsStep({ handleImproveInstructions, handleInsertExample, isImproving, ...step }: GeneratorInstructionsStepProps) {
  const { t } = step;
  return (
    <InstructionsFrame
      {...step}
      description={t('document_generator.instructions.description')}
      placeholder={t('document_generator.instructions.placeholder')}
      tools={
        <div className="document-example-row">
          <Tooltip title={t('document_generator.insert_example_tooltip')}>
            <Button className="document-example-button" icon={<FileTextOutlined />} onClick={handleInsertExample}>
              {t('document_generator.insert_example')}
            </Button>
          </Tooltip>
        </div>
      }
      backIcon={<ArrowRightOutlined />}
      submitIcon={<RightCircleFilled />}
      extraActions={
        <Button
          className="document-improve-button"
          icon={<ExperimentOutlined />}
          disabled={step.instructionsValue === '' || isImproving}
          loading={isImproving}
          onClick={handleImproveInstructions}
        >
          {t('document_generator.submit.improve_instructions_short')}
        </Button>
      }
    />
  );
}
