object Form1: TForm1
  Caption = 'unclosed
  object Inner: TButton
end
end
