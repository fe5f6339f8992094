// Texts of the Document Architect: the generator and comparison wizards and their sidebar entries.
import type { Texts } from '../texts';

export default {
  document_generator: {
    title: 'Document Generator',
    description: 'Generate legal documents using AI',
    steps: {
      upload: 'Upload',
      instructions: 'Instructions',
      next: 'Next',
      back: 'Back',
      change: 'Change',
    },
    file: {
      label: 'Upload Document',
      selected: 'Document selected',
      description: 'Upload a Word document (.docx) to start generating legal content.',
      upload: 'Click or drag file to this area to upload',
      hint: 'Support for .docx files only',
      type_error: 'Only DOCX files are supported',
      too_large: 'The file is larger than {{max}} MB',
      unreadable: 'The file cannot be read',
      uploaded: 'File uploaded successfully',
      required: 'Please upload a file first',
      reset: 'File upload reset. Please select a new file.',
    },
    instructions: {
      label: 'Instructions',
      description: 'Describe what you would like to generate or modify in your document.',
      placeholder: 'Enter your instructions here...',
      required: 'Please enter instructions',
    },
    insert_example: 'Use Example',
    insert_example_tooltip: 'Insert example instructions',
    example_text:
      'Please review this contract and add a clause that protects my intellectual property rights. Make sure the clause is enforceable in multiple jurisdictions, and clarify the dispute resolution process, including stages, timeframes, and possible resolution methods.',
    example_inserted: 'Example text inserted',
    submit: {
      improve_instructions_short: 'Improve Instructions',
      improving: 'Improving instructions...',
      improve_instructions: {
        success: 'Instructions improved successfully',
        api_response_extracted: 'Successfully extracted instructions from API response',
        error: 'Failed to improve instructions. Please try again.',
      },
      button: 'Submit',
      success: 'Your document has been submitted for processing. You will receive the results by email shortly.',
      error: 'There was an error processing your document. Please try again.',
      success_title: 'Success',
      error_title: 'Error',
      new_request: 'Start New Request',
      dismiss: 'Dismiss',
    },
    loading: { overlay: 'Processing your request...' },
    completion_modal: {
      title: 'Document Processing Started',
      message: 'A team of dedicated expert AI agents is working on your document.',
      email_info: 'You will receive the final document via email within 10 minutes.',
      ok_button: 'OK',
    },
  },
  document_compare: {
    title: 'Document Comparison',
    description: 'Compare two legal documents and identify differences',
    steps: {
      upload_original: 'Original',
      upload_new: 'New Version',
      instructions: 'Instructions',
    },
    file1: {
      label: 'Original Document',
      selected: 'Original document selected',
      description: 'Upload the original version of the document (.docx)',
      required: 'Please upload the original document',
    },
    file2: {
      label: 'New Document',
      selected: 'New document selected',
      description: 'Upload the new version of the document (.docx)',
      required: 'Please upload the new document',
    },
    instructions: {
      label: 'Comparison Instructions',
      description:
        "Provide context about your relationship to these documents and what aspects you'd like the comparison to focus on.",
      placeholder:
        'Explain which document you created, which you received, and any specific areas or topics you want the comparison to focus on...',
    },
    submit: {
      success: 'Your documents have been submitted for comparison. You will receive the results by email shortly.',
    },
    completion_modal: {
      title: 'Document Comparison Started',
      message: 'Our AI is analyzing the differences between your documents.',
    },
  },
} satisfies Texts;
