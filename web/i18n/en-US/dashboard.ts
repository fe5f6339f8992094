// The dashboard, the support page, the Local Memory page and the texts of
// the two guided tours that read theirs by key.
import type { Texts } from '../texts';

export default {
  home: {
    greeting: { morning: 'Good morning!', afternoon: 'Good afternoon!', evening: 'Good evening!' },
    welcome: 'Welcome to {{appName}}',
    description:
      'Your comprehensive legal AI platform designed to streamline your workflow, enhance productivity, and provide powerful AI-driven insights for legal professionals.',
    features: {
      title: 'Main Features',
      prompt_management: {
        title: 'Prompt Management',
        description: 'Advanced system to create, organize, and optimize your AI prompts for enhanced productivity.',
      },
      templates: { title: 'Templates', description: 'Ready-made one-click professional legal AI templates' },
      agent_generator: {
        title: 'Agent Generator',
        description: 'Personalized legal AI prompt generator for your specific needs',
      },
      tervox_agent: {
        title: 'Tervox Agent',
        description: 'Interact with our AI assistant to analyze legal documents and get insights.',
      },
    },
    quick_tools: { title: 'Quick Actions', settings: 'Settings', about: 'About' },
    footer: { made_with: 'Made with', by: 'by' },
  },
  support: {
    title: 'Support',
    description: 'Get help and support for Tervox AI Studio',
    loading: 'Loading support page...',
    load_failed: 'The support page did not load. Check your connection and try again.',
    retry: 'Try again',
  },
  workspace: {
    header: { workspace: { title: 'Workspace' } },
    tutorials: {
      prompts: {
        gallery_title: 'Prompt Gallery',
        gallery_description: 'Browse and use community-created prompts to enhance your workflow.',
        gallery_cards_title: 'Prompt Cards',
        gallery_cards_description: 'Each card represents a prompt template you can add to your collection.',
        gallery_add_title: 'Add to Collection',
        gallery_add_description: 'Click this button to add the prompt to your personal collection.',
        tools_title: 'Tools',
        tools_description:
          'Discover our powerful prompt enhancing features. This page offers two essential tools to perfect your prompts: a Prompt Improver for refining existing prompts and a Prompt Generator for creating new ones from scratch.',
        tools_tabs_title: 'Tabs',
        tools_tabs_description:
          'Use the tab selector at the top of the page to switch between the Prompt Improver and Prompt Generator. Simply click on the tab that matches your current need.',
        tools_input_title: 'Input',
        tools_input_description:
          "In the main text area, input either your existing prompt (if you're using the Improver) or describe what kind of prompt you want to create (if you're using the Generator). Be as specific as possible for best results.",
        tools_action_title: 'Action',
        tools_action_description:
          'Click the prominent action button beneath the text area to process your request. Within moments, your improved or newly generated prompt will appear in place of your original text, ready for use or further refinement.',
      },
    },
    prompts: {
      memory: {
        title: 'Clipboard Memory',
        collections: {
          title: 'Collections',
          add_collection: 'Add Collection',
          new_collection_placeholder: 'Enter collection name...',
          add: 'Add',
          all_items: 'All Items',
          starred: 'Starred',
          legal_documents: 'Legal Documents',
          research: 'Research',
        },
        sidebar: { categories: 'CATEGORIES', all: 'All', text: 'Text', images: 'Images', urls: 'URLs', settings: 'Settings' },
        search: { placeholder: 'Search clipboard items...' },
        filters: { filter: 'Filter', recent: 'Recent', export: 'Export' },
        item: { no_items: 'No clipboard items found.', from: 'From:', chars: '{{count}} chars' },
        details: {
          edit: 'Edit',
          delete: 'Delete',
          copy: 'Copy',
          copied_from: 'Copied from:',
          copied_at: 'Copied at:',
          character_count: 'Character count:',
          type: 'Type:',
          note: 'Note',
          note_placeholder: 'Add a note about this clipboard item...',
          save: 'Save',
          quick_actions: 'Quick Actions',
          paste_as_plain: 'Paste as Plain Text',
          open_url: 'Open URL',
          send_email: 'Send Email',
          save_image: 'Save Image',
          extract_plain_text: 'Extract Plain Text',
          share: 'Share',
          similar_items: 'Similar Items',
          similar_percentage: '{{percentage}}% similar',
        },
      },
    },
  },
} satisfies Texts;
