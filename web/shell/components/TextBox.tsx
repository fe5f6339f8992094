// The kit's text boxes with the direction rule of every box the user types
// into (textBoxDir): the content's own direction, the interface's while empty.
// A form item hands its value in; a box without one follows what is typed.
import { forwardRef, useState, type ChangeEvent } from 'react';
import { Input, type InputProps, type InputRef } from 'antd';
import type { PasswordProps, TextAreaProps } from 'antd/es/input';
import type { TextAreaRef } from 'antd/es/input/TextArea';
import { textBoxDir, useDirection } from '../theme/direction';

function useTextBoxDir<E extends HTMLInputElement | HTMLTextAreaElement>(
  props: { value?: unknown; defaultValue?: unknown; onChange?: (e: ChangeEvent<E>) => void },
) {
  const { direction } = useDirection();
  const [typed, setTyped] = useState(() => String(props.defaultValue ?? ''));
  const text = 'value' in props ? String(props.value ?? '') : typed;
  const onChange = (e: ChangeEvent<E>) => {
    setTyped(e.target.value);
    props.onChange?.(e);
  };
  return { dir: textBoxDir(text, direction), onChange };
}

export const TextInput = forwardRef<InputRef, InputProps>(function TextInput(props, ref) {
  return <Input ref={ref} {...props} {...useTextBoxDir(props)} />;
});

export const PasswordInput = forwardRef<InputRef, PasswordProps>(function PasswordInput(props, ref) {
  return <Input.Password ref={ref} {...props} {...useTextBoxDir(props)} />;
});

export const TextArea = forwardRef<TextAreaRef, TextAreaProps>(function TextArea(props, ref) {
  return <Input.TextArea ref={ref} {...props} {...useTextBoxDir(props)} />;
});
