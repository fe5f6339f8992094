// @vitest-environment jsdom
import '../testing/dom';
import { act, type ReactElement } from 'react';
import { createRoot } from 'react-dom/client';
import { Form } from 'antd';
import { afterEach, expect, it } from 'vitest';
import { DirectionContext, type Direction } from '../theme/direction';
import { PasswordInput, TextArea, TextInput } from './TextBox';

let cleanup: (() => void) | undefined;
afterEach(() => cleanup?.());

function render(direction: Direction, element: ReactElement) {
  const host = document.createElement('div');
  document.body.appendChild(host);
  const root = createRoot(host);
  act(() => root.render(<DirectionContext.Provider value={{ direction }}>{element}</DirectionContext.Provider>));
  cleanup = () => {
    act(() => root.unmount());
    host.remove();
  };
  return host;
}

const type = (box: HTMLInputElement | HTMLTextAreaElement, text: string) =>
  act(() => {
    const proto = Object.getPrototypeOf(box) as object;
    Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(box, text);
    box.dispatchEvent(new Event('input', { bubbles: true }));
  });

const boxes: Array<[string, ReactElement, string]> = [
  ['a line', <TextInput />, 'input'],
  ['a password', <PasswordInput />, 'input'],
  ['a text area', <TextArea />, 'textarea'],
  ['a line inside a form', <Form initialValues={{ title: '' }}><Form.Item name="title"><TextInput /></Form.Item></Form>, 'input'],
  ['a text area inside a form', <Form><Form.Item name="content"><TextArea /></Form.Item></Form>, 'textarea'],
];

it.each(boxes)('%s starts at the interface side while empty and follows its content once typed in', (_, element, tag) => {
  for (const direction of ['rtl', 'ltr'] as const) {
    const box = render(direction, element).querySelector(tag) as HTMLInputElement;
    expect(box.dir).toBe(direction);
    type(box, 'Lease review');
    expect(box.dir).toBe('auto');
    type(box, '');
    expect(box.dir).toBe(direction);
    cleanup?.();
    cleanup = undefined;
  }
});

it('takes a value a form puts in as content', () => {
  const box = render('rtl', <Form initialValues={{ title: 'Lease review' }}><Form.Item name="title"><TextInput /></Form.Item></Form>).querySelector('input')!;
  expect(box.dir).toBe('auto');
});
